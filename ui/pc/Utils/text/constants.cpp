/*
 * Defines the texts that other modules refer to by name, from settings and registry keys to chat
 * page templates. They are built during static initialisation, whose order between source files is
 * not fixed, so another file's static initialiser must not read them. The templates hold numbered
 * markers that QString::arg replaces by number.
 */
#include "Utils/text/constants.h"

#include "vorn/settings/settings_catalogue.h"

namespace Constants {

// The key is taken from the catalogue entry, so it follows a change of name there.
const QString SettingsDefaultCallAction = QLatin1String(Vorn::SettingsCatalogue::DefaultCallAction.name);
const QString InstallerLanguageValue = QStringLiteral("Installer Language");
const QString InstallerLanguageKey
    = QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QStringLiteral("Velmora\\Velmora ZUM!");
const QString DefaultFontFamily = QStringLiteral("Arial");
const QString DefaultFontFamilyKey = QStringLiteral("defaultFontFamily");
const QString ZarnUrlPrefix = QStringLiteral("zarn:");

const QString QmlLogMarker = QStringLiteral("5SKawX38bP");
const QString QmlLogFile = QStringLiteral("File");
const QString QmlLogFunction = QStringLiteral("Function");
const QString QmlLogLevel = QStringLiteral("Level");
const QString QmlLogLine = QStringLiteral("Line");
const QString QmlLogMessage = QStringLiteral("Message");

const QString HelpLoginWindow = QStringLiteral("loginWindow");
const QString HelpLocationPublish = QStringLiteral("locationPublish");
const QString HelpAddGroup = QStringLiteral("addGroup");

const QString ControlCharactersPattern = QStringLiteral("[\\f|\\n|\\r|\\t|\\v]");
const QString NoControlCharactersPattern = QStringLiteral("^[^\\f|\\n|\\r|\\t|\\v]+$");

const QString ChatDateRow = QStringLiteral("<div class='date'>%1</div>");
// %1 lands inside a class attribute, %2 inside the name element and %3 after it. With chained
// arg() calls, a marker such as "%3" inside an inserted name would be replaced by the next call;
// one arg() call with all three strings avoids that.
const QString ChatLocalSenderRow
    = QStringLiteral("<span class='local_sender'><bdi><span class='sender %1'>%2</span></bdi> %3</span>");
const QString ChatRemoteSenderRow = QStringLiteral(
    "<div class ='remote_sender_bg'><span class='remote_sender'><bdi><span class='sender %1'>%2</span></bdi> "
    "%3</span></div>");
const QString ChatMessageBody = QStringLiteral("<div class='%1_content'>%2</div>");
const QString ChatSystemMessage = QStringLiteral("<div class='system_msg'>%1</div>");
const QString ChatFileTransfer = QStringLiteral("<div class='filetransfer' id='filetransfer-%1'>%2</div>");
const QString ChatFileNameBlock
    = QStringLiteral("<div class='filename'><span>%1</span><span>%2</span></div><div class='filedetails'>%3</div>");
// One argument fills both places of %1. It ends up in a double-quoted script string inside a
// single-quoted attribute, so it must contain neither kind of quote.
const QString ChatOfferButtons = QStringLiteral(
    "<div class='ft_buttons'><span class='ft_button' onclick='window.qml.acceptClicked(\"%1\"); return "
    "false;'>%2</span> | <span class='ft_button' onclick='window.qml.cancelClicked(\"%1\"); return "
    "false;'>%3</span></div>");
// The text starts with %2, yet the first argument is still the id for %1, because arg() goes by
// number and not by position.
const QString ChatStatusWithCancel = QStringLiteral(
    "%2 | <span class='ft_button' onclick='window.qml.cancelClicked(\"%1\"); return false;'>%3</span>");
const QString ChatReceivedFile = QStringLiteral(
    "<span class='ft_button' onclick='window.qml.openFileClicked(\"%1\"); return false;'>%2</span> | <span "
    "class='ft_button' onclick='window.qml.showInFolderClicked(\"%1\"); return false;'>%3</span>");
const QString ChatRefusedFileType = QStringLiteral(
    "%1 <span class='ft_button' onclick='window.qml.showProhibitedExtensionsClicked(); return false;'>%2</span>");
// %2 shifts the background image horizontally in pixels, and %1 makes the element id, so it must
// be unique within the page.
const QString ChatProgressBar = QStringLiteral(
    "<img class='progressbar' id='progressbar-%1' src='qrc:/windows/CommunicationsWindow/Chat/progressbar_stroke.png' "
    "style='background-position: %2px 0px;' />");

} // namespace Constants
