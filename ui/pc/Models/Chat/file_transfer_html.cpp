/*
 * Turns a transfer's state into the HTML of its page entry. Each rendering has the same three
 * parts: the file name, an actions part (progress image, offer buttons or nothing) and a details
 * text. entry() builds the whole element for a first drawing, while update() and missingFile()
 * build just what goes inside it. Both entry() and update() test the special reasons for a stop
 * before they fall back on the plain text of the state, and an empty string tells the caller that
 * there is nothing to show.
 */
#include "Models/Chat/file_transfer_html.h"

#include "Models/Chat/chat_text_formatter.h"
#include "Utils/text/constants.h"
#include "Utils/text/string_helper.h"

#include <QCoreApplication>

namespace Models {
namespace Chat {

namespace {

// One translation context with the rest of the page.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(Models::Chat::MessageModel)
};

// FileTransferHtml is not a QObject and declares no tr() of its own, so the calls in its methods
// come here and share the page's translation context.
QString tr(const char* text)
{
    return Texts::tr(text);
}

QString formattedSize(qint64 bytes)
{
    return bytes < 0 ? tr("unknown") : ChatTextFormatter::escape(Utils::StringHelper::formatSize(bytes));
}

} // namespace

int FileTransferHtml::progressOffset(int percent)
{
    // The cast cuts towards zero: 50 % gives 25.5 - 51 = -25.5, which becomes -25.
    return static_cast<int>(percent * 0.51 - 51.0);
}

QString FileTransferHtml::progressImage(const QString& token, int percent)
{
    // The second arg() fills the lowest marker still left in the text, so the token must not
    // contain a marker such as "%1".
    return Constants::ChatProgressBar.arg(token).arg(progressOffset(percent));
}

QString FileTransferHtml::inner(const TransferView& ft, const QString& actions, const QString& details)
{
    return Constants::ChatFileNameBlock.arg(ChatTextFormatter::isolated(ft.fileName), actions, details);
}

QString FileTransferHtml::runningDetails(const TransferView& ft)
{
    const QString text = ft.outgoing ? tr("Sending file %1 of %2") : tr("Receiving file %1 of %2");
    // The loaded amount starts at 0 in a span of its own, whose id carries the token so that the
    // number can be found and changed without drawing the entry again.
    const QString loaded = QStringLiteral("<span id='ft_loaded-%1'>0</span>").arg(ft.token);
    return Constants::ChatStatusWithCancel.arg(
        ft.token, text.arg(loaded, formattedSize(ft.size)), tr("Cancel Transfer"));
}

QString FileTransferHtml::tooLargeDetails(const TransferView& ft)
{
    const QString text = ft.outgoing
        ? tr("File Size %1. The outgoing file is too large. The transfer has been cancelled.")
        : tr("File Size %1. The incoming file is too large. The transfer has been cancelled.");
    return text.arg(formattedSize(ft.size));
}

QString FileTransferHtml::insecureDetails(const TransferView& ft)
{
    return ft.outgoing ? tr("Not sent: the server's upload address is plain http, which is not secure.")
                       : tr("Not fetched: the file was offered over plain http, which is not secure.");
}

QString FileTransferHtml::cancelledDetails(const TransferView& ft)
{
    // The order decides which reason is told when several hold: the plain http address first, then
    // the size, then the file type.
    if (ft.insecureAddress)
        return insecureDetails(ft);
    // An incoming transfer that is not usable gets no size text and goes on to the tests below.
    if (ft.tooLarge && (ft.outgoing || ft.usable))
        return tooLargeDetails(ft);
    if (ft.refusedType)
        return Constants::ChatRefusedFileType.arg(tr("Transfer cancelled, file type not allowed."), tr("Read more..."));
    return tr("Transfer cancelled");
}

QString FileTransferHtml::finalDetails(int state)
{
    // An empty result means that the state has no closing text; entry() and update() both rely on
    // it to leave such a state out.
    switch (state) {
    case TransferView::Sent:
        return tr("File sent");
    case TransferView::Failed:
        return tr("Transfer failed");
    case TransferView::TimedOut:
        return tr("Transfer timed out");
    case TransferView::EncryptionFailed:
        return tr("Transfer failed. Incompatible encryption level.");
    default:
        return QString();
    }
}

QString FileTransferHtml::receivedLinks(const QString& token)
{
    return Constants::ChatReceivedFile.arg(token, tr("File received, click to open"), tr("Show in Folder"));
}

QString FileTransferHtml::entry(const TransferView& ft)
{
    // The progress image is the default for the actions; the branches below keep it just for a
    // running transfer and for an outgoing offer that still waits.
    QString actions = progressImage(ft.token, ft.percent);
    QString details;
    if (ft.isPendingOffer()) {
        // An offer that cannot be used is shown as failed, without buttons, although its state
        // still says pending.
        if (!ft.usable) {
            actions.clear();
            details = tr("Transfer failed");
        } else if (ft.outgoing) {
            details = Constants::ChatStatusWithCancel.arg(ft.token, tr("Waiting..."), tr("Cancel Transfer"));
        } else {
            // An incoming offer needs an answer, so the two buttons take the place of the progress
            // image.
            actions = Constants::ChatOfferButtons.arg(ft.token, tr("Accept"), tr("Decline"));
            details = tr("File Size %1").arg(formattedSize(ft.size));
        }
    } else if (ft.state == TransferView::Running) {
        details = runningDetails(ft);
    } else if (ft.state == TransferView::Cancelled) {
        actions.clear();
        details = cancelledDetails(ft);
    } else if (ft.state == TransferView::Failed && ft.insecureAddress) {
        // This has to come before the finalDetails() branch, which would also match a failed
        // transfer but give no reason.
        actions.clear();
        details = insecureDetails(ft);
    } else if (ft.state == TransferView::Received) {
        actions.clear();
        details = ft.fileExists ? receivedLinks(ft.token) : tr("The file does not exist");
    } else if (!finalDetails(ft.state).isEmpty()) {
        actions.clear();
        details = finalDetails(ft.state);
    } else {
        return QString();
    }
    // The outer element is added here alone; update() leaves it out because its result replaces
    // what the element holds.
    return Constants::ChatFileTransfer.arg(ft.token, inner(ft, actions, details));
}

QString FileTransferHtml::update(const TransferView& ft)
{
    switch (ft.state) {
    case TransferView::Running:
        // A transfer that has just started is drawn at 0 %, whereas entry() uses the percent it
        // has reached.
        return inner(ft, progressImage(ft.token, 0), runningDetails(ft));
    case TransferView::Cancelled:
    case TransferView::Failed:
        if (ft.insecureAddress)
            return inner(ft, QString(), insecureDetails(ft));
        // A plain failure leaves the switch for the closing text below; the size and type tests
        // that follow concern cancelled transfers.
        if (ft.state == TransferView::Failed)
            break;
        if (ft.usable && ft.tooLarge)
            return inner(ft, QString(), tooLargeDetails(ft));
        // The sender learns why; the receiver's entry only stops.
        if (ft.refusedType)
            return inner(ft, QString(), ft.outgoing ? tr("Transfer cancelled, file type not allowed.") : QString());
        return inner(ft, QString(), tr("Transfer cancelled"));
    case TransferView::Received:
        return inner(ft, QString(), receivedLinks(ft.token));
    default:
        break;
    }
    // Offered, requested and pending transfers get here too and have no closing text, so their
    // update is empty.
    const QString details = finalDetails(ft.state);
    return details.isEmpty() ? QString() : inner(ft, QString(), details);
}

QString FileTransferHtml::missingFile(const TransferView& ft)
{
    return inner(ft, QString(), tr("The file does not exist"));
}

} // namespace Chat
} // namespace Models
