/*
 * Registers the record, request and error types with Qt's meta-type system while a service is
 * constructed, before it can hand out a connection. Queued delivery copies signal arguments by
 * their registered type. Registering a type again is harmless, so several services may exist.
 */
#include "vorn/backend/service.h"

namespace Vorn {
namespace Backend {

Service::Service(QObject* parent)
    : QObject(parent)
{
    // The names are fully qualified because Qt matches string-based signatures by their spelling.
    qRegisterMetaType<Vorn::Backend::Request>("Vorn::Backend::Request");
    qRegisterMetaType<Vorn::Backend::Request::Kind>("Vorn::Backend::Request::Kind");
    qRegisterMetaType<Vorn::Backend::RequestError>("Vorn::Backend::RequestError");
    qRegisterMetaType<Vorn::Backend::SignInResult>("Vorn::Backend::SignInResult");
    qRegisterMetaType<Vorn::Contacts::ContactRecord>("Vorn::Contacts::ContactRecord");
    qRegisterMetaType<Vorn::History::Record>("Vorn::History::Record");
    qRegisterMetaType<Vorn::Backend::CallRecord>("Vorn::Backend::CallRecord");
    qRegisterMetaType<Vorn::Backend::ChatRecord>("Vorn::Backend::ChatRecord");
    qRegisterMetaType<Vorn::Backend::ChatMessageRecord>("Vorn::Backend::ChatMessageRecord");
    qRegisterMetaType<Vorn::Backend::ChatHistoryPage>("Vorn::Backend::ChatHistoryPage");
    qRegisterMetaType<Vorn::Backend::FileTransferRecord>("Vorn::Backend::FileTransferRecord");
    // The list is a type of its own, which registering the record alone does not cover.
    qRegisterMetaType<QList<Vorn::History::Record>>("QList<Vorn::History::Record>");
    qRegisterMetaType<Vorn::Backend::RequestError::Code>("Vorn::Backend::RequestError::Code");
    qRegisterMetaType<Vorn::Backend::Connection::CloseReason>("Vorn::Backend::Connection::CloseReason");
}

} // namespace Backend
} // namespace Vorn
