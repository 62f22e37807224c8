#pragma once

#include <QString>
#include <QtGlobal>

namespace Models {
namespace Chat {

// A file transfer as its page entry needs it, read from the platform's transfer once.
struct TransferView
{
    // The transfer states the page tells apart; the values are the platform's.
    enum State {
        Offered = 1,
        Requested = 3,
        Running = 6,
        Sent = 7,
        Cancelled = 8,
        Failed = 9,
        TimedOut = 10,
        Pending = 12,
        EncryptionFailed = 18,
        Received = 19
    };

    QString token; // the page's name of the transfer, never the platform id
    QString fileName;
    qint64 size = 0; // negative: not known

    int percent = 0;
    int state = 0;
    bool outgoing = false;
    bool usable = true;
    bool refusedType = false;
    // Its address was plain http: refused.
    bool insecureAddress = false;
    // Over the provider's limit for the transfer's direction, or stopped by the service as too large.
    bool tooLarge = false;
    bool fileExists = false;

    bool isPendingOffer() const { return state == Offered || state == Requested || state == Pending; }
};

// The HTML of a file-transfer entry: its first rendering and its updates. File names and every
// text are escaped, file names isolated so that they cannot reorder the text around them; elements
// and actions are named by the token only.
class FileTransferHtml
{
public:
    // The whole entry, or empty for a state the page does not show.
    static QString entry(const TransferView& ft);
    // The inner part after a state change; empty (nothing to send) for a state the update ignores.
    static QString update(const TransferView& ft);
    // The inner part of a received file that has gone.
    static QString missingFile(const TransferView& ft);
    // The background offset of the progress image: -51 at 0 %, 0 at 100 %.
    static int progressOffset(int percent);

private:
    FileTransferHtml() = delete;
    static QString inner(const TransferView& ft, const QString& actions, const QString& details);
    static QString progressImage(const QString& token, int percent);
    static QString runningDetails(const TransferView& ft);
    static QString tooLargeDetails(const TransferView& ft);
    static QString cancelledDetails(const TransferView& ft);
    static QString insecureDetails(const TransferView& ft);
    static QString finalDetails(int state);
    static QString receivedLinks(const QString& token);
};

} // namespace Chat
} // namespace Models
