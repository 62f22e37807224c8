#pragma once

#include <QString>

// Texts that several modules share; each is defined once and never changes.
namespace Constants {

// Settings keys, registry names and the style's font.
extern const QString SettingsDefaultCallAction;
extern const QString InstallerLanguageValue;
extern const QString InstallerLanguageKey;
extern const QString DefaultFontFamily;
extern const QString DefaultFontFamilyKey;
extern const QString ZarnUrlPrefix;

// The QML log record: its marker and the keys of its JSON object.
extern const QString QmlLogMarker;
extern const QString QmlLogFile;
extern const QString QmlLogFunction;
extern const QString QmlLogLevel;
extern const QString QmlLogLine;
extern const QString QmlLogMessage;

// Help topic ids.
extern const QString HelpLoginWindow;
extern const QString HelpLocationPublish;
extern const QString HelpAddGroup;

// Patterns.
extern const QString ControlCharactersPattern;
extern const QString NoControlCharactersPattern;

// Chat page templates, filled with QString::arg.
extern const QString ChatDateRow;
extern const QString ChatLocalSenderRow;
extern const QString ChatRemoteSenderRow;
extern const QString ChatMessageBody;
extern const QString ChatSystemMessage;
extern const QString ChatFileTransfer;
extern const QString ChatFileNameBlock;
extern const QString ChatOfferButtons;
extern const QString ChatStatusWithCancel;
extern const QString ChatReceivedFile;
extern const QString ChatRefusedFileType;
extern const QString ChatProgressBar;

} // namespace Constants
