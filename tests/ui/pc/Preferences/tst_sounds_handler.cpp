// The sounds choices of the preferences over the real settings store and the theme's ring-signal
// list: which ring signal each list selects, the user's own file, "Select other..." answered and
// cancelled through the file dialog seam, saving, previews on the chosen output device and putting it
// back on cancel, the preview button during calls, and the optional "Incoming Message" row.
#include "Preferences/sounds_handler.h"
#include "Preferences/ui_preferences_form.h"
#include "support/file_dialog_test_answer.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/test_audio.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QFile>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

using Dialogs::FileDialogTestAnswer;
using Vorn::SettingsCatalogue;

namespace {

// These paths are compared as text with what is stored and what is played. The ring-signal list
// that offers them comes from the theme resources that TestAudio registers.
const QString StandardRing = QStringLiteral(":/sounds/ring_standard.wav");
const QString SoftRing = QStringLiteral(":/sounds/ring_soft.wav");
const QString TeamAlert = QStringLiteral(":/sounds/team_telephony.wav");

// The page container as far as a handler sees it: the form's widgets and the three relayed signals.
class Container : public QWidget
{
    Q_OBJECT
signals:
    // Runs from the handler to the container, and the tests count it to see whether an edit was
    // noticed. The other two run the opposite way: the tests emit them to make the handler save or
    // undo.
    void enableSave(bool enable);
    void saveSettings();
    void cancelSettings();
};

// All entry texts in their order, so that one comparison covers the content, the order and the
// number of entries.
QStringList texts(const QComboBox* combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

// The file behind the current entry of a ring-signal list.
QString currentFile(const QComboBox* combo, const QStringList& files)
{
    // An entry carries a pair: the index of its file in the handler's ringFiles(), then the path
    // itself. An entry without such a pair, or with an index outside the list, gives an empty
    // string.
    const QVariantList data = combo->currentData(Qt::UserRole).toList();
    return data.size() == 2 ? files.value(data.at(0).toInt()) : QString();
}

} // namespace

class TestSoundsHandler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedChoiceSelectsAnEntry_data();
    void storedChoiceSelectsAnEntry();
    void selectOtherCancelledReturns();
    void chosenFileInsertedThenReplaced();
    void saveWritesEveryKey();
    void ringPreviewPlaysOnTheChosenOutput_data();
    void ringPreviewPlaysOnTheChosenOutput();
    void cancelAfterAPreviewRingsOnTheRingingDeviceAgain();
    void soundEventPreviewKeepsTheOutput();
    void previewOffDuringCalls();
    void incomingMessageRowFollowsConfiguration_data();
    void incomingMessageRowFollowsConfiguration();
    void mediaEngineGoneBeforePreview();
    void withoutTheListOnlyTheOwnFile();

private:
    // Fills the lists from the settings as they are at this moment, so a test must write its
    // stored values before calling it. No test deletes the returned handler.
    Preferences::SoundsHandler* create(bool teamTelephony = true, bool commsHistory = true);
    QString ownWav(const QString& name) const;

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<TestAudio> m_Audio;
    std::unique_ptr<Container> m_Container;
    std::unique_ptr<Vorn::MediaEngine::CallControllerBase> m_Calls;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    // Only pointers to widgets that belong to m_Container. init() fills them anew for each test,
    // and they must not be used once cleanup() has reset the container.
    Ui_preferencesForm m_Form;
};

void TestSoundsHandler::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Audio = std::make_unique<TestAudio>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs without its
    // audio devices and theme resources.
    QVERIFY(m_Audio->registered);
    m_Container = std::make_unique<Container>();
    m_Form.setupUi(m_Container.get());
    m_Calls = std::make_unique<Vorn::MediaEngine::CallControllerBase>(nullptr);
}

void TestSoundsHandler::cleanup()
{
    // The container goes first, with the form inside it, while the call controller and the
    // configuration that the handler was given still exist.
    m_Container.reset();
    m_Calls.reset();
    m_Config.reset();
    // Objects waiting for deleteLater() are destroyed here, while the audio devices and the stores
    // are still there. No event loop runs between this line and the resets below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Audio.reset();
    m_Stores.reset();
}

Preferences::SoundsHandler* TestSoundsHandler::create(bool teamTelephony, bool commsHistory)
{
    // Kept in a member because the handler gets only a plain pointer to it. Id 129 decides whether
    // the "Incoming Message" row is shown.
    m_Config = SimFixtures::config(QStringLiteral("A"),
        QMap<int, QString> {{129, commsHistory ? QStringLiteral("true") : QStringLiteral("false")}});
    return new Preferences::SoundsHandler(&m_Form, m_Calls.get(), m_Config.get(), teamTelephony, m_Container.get());
}

QString TestSoundsHandler::ownWav(const QString& name) const
{
    const QString path = m_Stores->dirs.path(name);
    QFile file(path);
    // Four bytes are enough for a file that exists; it is not a playable sound. QVERIFY cannot be
    // used in a function that returns a value, so failure is reported as an empty path for the
    // caller to check.
    if (!file.open(QIODevice::WriteOnly) || file.write("RIFF") != 4)
        return QString();
    return path;
}

void TestSoundsHandler::storedChoiceSelectsAnEntry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // The theme marks the standard ring as the ringer and the team alert as the busy-lamp alert; the
    // ring list takes the first ringer marked as the ringer, never the busy-lamp alert after it.
    QTest::newRow("nothing stored") << QString() << 1 << "Standard ring signal";
    // Positions count from the command at the top: 0 is "Select other...", 1 the standard ring, 2
    // "Bright", 3 "Soft", 4 the team alert.
    QTest::newRow("a ring signal of the list") << SoftRing << 3 << "Soft";
    QTest::newRow("a resource the list no longer names") << ":/sounds/gone.wav" << 0 << "Select other...";
}

void TestSoundsHandler::storedChoiceSelectsAnEntry()
{
    QFETCH(QString, stored);
    QFETCH(int, position);
    QFETCH(QString, text);
    // Left unwritten for the empty row, so that the handler meets a store without a choice and not
    // one with an empty choice.
    if (!stored.isEmpty())
        Vorn::writeSetting(SettingsCatalogue::DefaultRinger, stored);
    Preferences::SoundsHandler* handler = create();

    QCOMPARE(texts(m_Form.ringSignalSelect),
        QStringList({"Select other...", "Standard ring signal", "Bright", "Soft", "Team telephony alert"}));
    QCOMPARE(m_Form.ringSignalSelect->currentIndex(), position);
    QCOMPARE(m_Form.ringSignalSelect->currentText(), text);
    QVERIFY(m_Form.ringSignalBox->isEnabled());
    QCOMPARE(m_Form.teamTelephonyRingSelect->currentText(), QStringLiteral("Team telephony alert"));

    emit m_Container->saveSettings();
    // Nothing selected keeps what was stored.
    const QString expected = stored.isEmpty() ? StandardRing : stored;
    // With nothing stored the standard ring is read back, as it was the entry selected. With
    // ":/sounds/gone.wav" the list stands on "Select other...", which is no file, and saving must
    // leave the old path alone.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::DefaultRinger), expected);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::DefaultTeamTelephonyRinger), TeamAlert);
    // Previewing "Incoming Call" now plays the saved ring signal.
    QCOMPARE(handler->ringFiles().at(1), expected);
}

void TestSoundsHandler::selectOtherCancelledReturns()
{
    const QString own = ownWav(QStringLiteral("mine.wav"));
    QVERIFY(!own.isEmpty());
    Vorn::writeSetting(SettingsCatalogue::DefaultRinger, own);
    create();
    // The five usual entries and the user's own file, which stands at position 1 and moves the
    // ring signals down by one.
    QCOMPARE(m_Form.ringSignalSelect->count(), 6);
    QCOMPARE(m_Form.ringSignalSelect->currentIndex(), 1);
    QCOMPARE(m_Form.ringSignalSelect->currentText(), own);

    FileDialogTestAnswer answer;
    // The answer has to be ready before the selection changes, because selecting entry 0 is what
    // brings up the dialog.
    answer.cancel();
    QSignalSpy save(m_Container.get(), &Container::enableSave);
    m_Form.ringSignalSelect->setCurrentIndex(0);
    // The dialog is answered through the event loop, so the return to the earlier entry is waited
    // for.
    QTRY_COMPARE(m_Form.ringSignalSelect->currentIndex(), 1);
    QCOMPARE(answer.shown().size(), 1);
    // The dialog opens over the list, beside the user's file, for WAV files.
    QCOMPARE(answer.shown().at(0).parent, m_Form.ringSignalSelect);
    // Both sides are made canonical, since the temporary directory may be reached through a
    // symbolic link and then be spelled in two ways.
    QCOMPARE(QFileInfo(answer.shown().at(0).directory).canonicalFilePath(),
        QFileInfo(QFileInfo(own).path()).canonicalFilePath());
    QCOMPARE(answer.shown().at(0).nameFilters, QStringList {QStringLiteral("Sound files (*.wav)")});
    QCOMPARE(m_Form.ringSignalSelect->count(), 6);
    // The selection went from 1 to 0 and back to 1, yet nothing was changed by the user, so saving
    // is not announced.
    QCOMPARE(save.count(), 0);
}

void TestSoundsHandler::chosenFileInsertedThenReplaced()
{
    Preferences::SoundsHandler* handler = create();
    const QString first = ownWav(QStringLiteral("first.wav"));
    const QString second = ownWav(QStringLiteral("second.wav"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QSignalSpy save(m_Container.get(), &Container::enableSave);

    FileDialogTestAnswer answer;
    // The answers are used in this order, one for each time the dialog opens.
    answer.choose(first).choose(second);
    m_Form.ringSignalSelect->setCurrentIndex(0);
    QTRY_COMPARE(m_Form.ringSignalSelect->currentIndex(), 1);
    // Without a file of the user's, the new one comes first and every ring signal stays.
    QCOMPARE(QFileInfo(m_Form.ringSignalSelect->currentText()).fileName(), QStringLiteral("first.wav"));
    QCOMPARE(texts(m_Form.ringSignalSelect).mid(2),
        QStringList({"Standard ring signal", "Bright", "Soft", "Team telephony alert"}));
    QCOMPARE(
        QFileInfo(currentFile(m_Form.ringSignalSelect, handler->ringFiles())).fileName(), QStringLiteral("first.wav"));
    // One choice is one change: the step to "Select other..." does not count, only the file that
    // was taken.
    QCOMPARE(save.count(), 1);

    // A second choice takes the first one's place.
    m_Form.ringSignalSelect->setCurrentIndex(0);
    // The text is waited for and not the index, because position 1 would also be selected if the
    // second file had not been taken.
    QTRY_COMPARE(QFileInfo(m_Form.ringSignalSelect->itemText(1)).fileName(), QStringLiteral("second.wav"));
    QCOMPARE(m_Form.ringSignalSelect->currentIndex(), 1);
    QCOMPARE(m_Form.ringSignalSelect->count(), 6);
    // Five entries have a file but the list holds seven, so the position of an entry cannot serve
    // as an index into it. That is why each entry carries its own index.
    QCOMPARE(handler->ringFiles().size(), 7);
    // Every entry still points at its own file.
    for (int i = 1; i < m_Form.ringSignalSelect->count(); ++i) {
        // The loop starts at 1 because entry 0 is a command without a file. An index left behind
        // by the replacement would show here as a path that differs from the one beside it.
        const QVariantList data = m_Form.ringSignalSelect->itemData(i).toList();
        QCOMPARE(handler->ringFiles().value(data.value(0).toInt()), data.value(1).toString());
    }

    emit m_Container->saveSettings();
    QCOMPARE(QFileInfo(Vorn::readSetting(SettingsCatalogue::DefaultRinger)).fileName(), QStringLiteral("second.wav"));
}

void TestSoundsHandler::saveWritesEveryKey()
{
    // Stored before the handler exists, so that the last check can tell a choice left alone from
    // one overwritten.
    Vorn::writeSetting(SettingsCatalogue::DefaultTeamTelephonyRinger, SoftRing);
    create(false);
    QCOMPARE(m_Form.teamTelephonyRingSelect->count(), 0);
    QListWidgetItem* call = m_Form.soundEventsWidget->item(0);
    QListWidgetItem* message = m_Form.soundEventsWidget->item(1);
    QCOMPARE(call->checkState(), Qt::Checked);
    QCOMPARE(message->checkState(), Qt::Checked);

    QSignalSpy save(m_Container.get(), &Container::enableSave);
    call->setCheckState(Qt::Unchecked);
    m_Form.ringSignalSelect->setCurrentIndex(2);
    // Two edits, two announcements: one for the check box and one for the ring signal. Position 2
    // is "Bright", which is what the store must hold below.
    QCOMPARE(save.count(), 2);
    emit m_Container->saveSettings();

    // Read back from the store's own file, under the keys the players read.
    const auto stored = [](const char* key) { return SettingsStoreFixture::value(Vorn::Settings::User, key); };
    QCOMPARE(stored("settings/sounds/incomingCallEnabled").toBool(), false);
    QCOMPARE(stored("settings/sounds/incomingMessageEnabled").toBool(), true);
    QCOMPARE(stored("settings/sounds/defaultRinger").toString(), QStringLiteral(":/sounds/ring_bright.wav"));
    // Without team telephony its choice stays as it was.
    QCOMPARE(stored("settings/sounds/defaultTeamTelephony").toString(), SoftRing);
}

void TestSoundsHandler::ringPreviewPlaysOnTheChosenOutput_data()
{
    QTest::addColumn<QByteArray>("ringDevice");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("the ringing device") << QByteArray("speaker-b") << QByteArray("speaker-b");
    // An empty device stands for the entry "Use Output Device", and the preview then falls back to
    // the playback choice, here "usb-a".
    QTest::newRow("use output device") << QByteArray() << QByteArray("usb-a");
}

void TestSoundsHandler::ringPreviewPlaysOnTheChosenOutput()
{
    QFETCH(QByteArray, ringDevice);
    QFETCH(QByteArray, expected);
    Vorn::MediaEngine::IMediaHandlerAudio* media = m_Calls->GetMediaHandlerAudio();
    // Set before the handler is created and different from both devices in the lists, so a return
    // to it on cancel cannot be mistaken for a device left over from a preview.
    media->setOutputDevice("before");
    create();
    // The device lists as the Audio page fills them.
    m_Form.playbackSelect->addItem(QStringLiteral("Use Default"));
    m_Form.playbackSelect->addItem(QStringLiteral("USB"), QByteArray("usb-a"));
    m_Form.playbackSelect->setCurrentIndex(1);
    m_Form.ringDeviceSelect->addItem(QStringLiteral("Use Output Device"));
    m_Form.ringDeviceSelect->addItem(QStringLiteral("Speaker"), QByteArray("speaker-b"));
    m_Form.ringDeviceSelect->setCurrentIndex(ringDevice.isEmpty() ? 0 : 1);
    m_Form.ringSignalSelect->setCurrentIndex(3);

    // Only a press, without a release: the preview starts as soon as the button goes down.
    QTest::mousePress(m_Form.previewRingSignal, Qt::LeftButton);
    QCOMPARE(m_Audio->device.plays.size(), 1);
    QCOMPARE(m_Audio->device.plays.at(0).path, SoftRing);
    QCOMPARE(m_Audio->device.plays.at(0).device, expected);
    // The preview moves the engine's own output to the chosen device and does not just play there,
    // which is why cancelling has something to put back.
    QCOMPARE(media->outputDevice(), expected);

    // The team-telephony preview goes the same way, and the device before the first preview is kept.
    QTest::mousePress(m_Form.previewTeamTelephonyRingSignal, Qt::LeftButton);
    QCOMPARE(m_Audio->device.plays.size(), 2);
    QCOMPARE(m_Audio->device.plays.at(1).path, TeamAlert);
    QCOMPARE(m_Audio->device.plays.at(1).device, expected);
    // Each preview stops the one before.
    QCOMPARE(m_Audio->device.playing(SoftRing), 0);

    emit m_Container->cancelSettings();
    // After two previews the device must still be the one from before the first. Had the second
    // preview remembered the device it found, "speaker-b" or "usb-a" would come back here.
    QCOMPARE(media->outputDevice(), QByteArray("before"));
    QCOMPARE(m_Audio->handler.outputDevice(), QByteArray("before"));
}

// Calls play on one device and the sounds on another: after a preview and Cancel, both are where
// they were.
void TestSoundsHandler::cancelAfterAPreviewRingsOnTheRingingDeviceAgain()
{
    Vorn::MediaEngine::IMediaHandlerAudio* media = m_Calls->GetMediaHandlerAudio();
    media->setOutputDevice("headset");
    media->setRingDevice("bell");
    // The starting point: with a ringing device of its own set, the sounds go to "bell" while the
    // calls stay on "headset".
    QCOMPARE(m_Audio->handler.outputDevice(), QByteArray("bell"));
    create();
    m_Form.ringDeviceSelect->addItem(QStringLiteral("Use Output Device"));
    m_Form.ringDeviceSelect->addItem(QStringLiteral("Speaker"), QByteArray("speaker-b"));
    m_Form.ringDeviceSelect->setCurrentIndex(1);
    m_Form.ringSignalSelect->setCurrentIndex(3);
    QTest::mousePress(m_Form.previewRingSignal, Qt::LeftButton);
    QCOMPARE(m_Audio->device.plays.size(), 1);
    QCOMPARE(m_Audio->device.plays.at(0).device, QByteArray("speaker-b"));

    emit m_Container->cancelSettings();
    // Three checks, because there are two devices to restore. Putting one remembered device back
    // for both would leave either the calls on "bell" or the sounds on "headset".
    QCOMPARE(media->outputDevice(), QByteArray("headset"));
    QCOMPARE(media->ringDevice(), QByteArray("bell"));
    QCOMPARE(m_Audio->handler.outputDevice(), QByteArray("bell"));
}

void TestSoundsHandler::soundEventPreviewKeepsTheOutput()
{
    Vorn::MediaEngine::IMediaHandlerAudio* media = m_Calls->GetMediaHandlerAudio();
    // The output that both previews below must use. The ringing device chosen in the form,
    // "speaker-b", has no say for sound events.
    media->setOutputDevice("before");
    Vorn::writeSetting(SettingsCatalogue::DefaultRinger, SoftRing);
    create();
    m_Form.ringDeviceSelect->addItem(QStringLiteral("Use Output Device"));
    m_Form.ringDeviceSelect->addItem(QStringLiteral("Speaker"), QByteArray("speaker-b"));
    m_Form.ringDeviceSelect->setCurrentIndex(1);
    // Nothing is selected in the list yet, so there is nothing to preview.
    QVERIFY(!m_Form.previewSoundEvent->isEnabled());

    QListWidgetItem* message = m_Form.soundEventsWidget->item(1);
    // An unchecked sound plays as well.
    message->setCheckState(Qt::Unchecked);
    // The list has to be shown and laid out first, otherwise the row has no dependable rectangle
    // to click in.
    m_Container->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Container.get()));
    const QRect row = m_Form.soundEventsWidget->visualItemRect(message);
    // visualItemRect() is given in viewport coordinates and item views take their mouse events
    // there, so the click goes to the viewport and not to the list widget.
    QTest::mouseClick(m_Form.soundEventsWidget->viewport(), Qt::LeftButton, {}, row.center());
    QVERIFY(m_Form.previewSoundEvent->isEnabled());
    QTest::mousePress(m_Form.previewSoundEvent, Qt::LeftButton);
    QCOMPARE(m_Audio->device.plays.size(), 1);
    QCOMPARE(m_Audio->device.plays.at(0).path, QStringLiteral(":/sounds/incoming_message.wav"));
    QCOMPARE(m_Audio->device.plays.at(0).device, QByteArray("before"));

    m_Form.soundEventsWidget->setCurrentItem(m_Form.soundEventsWidget->item(0));
    QTest::mousePress(m_Form.previewSoundEvent, Qt::LeftButton);
    QCOMPARE(m_Audio->device.plays.size(), 2);
    // "Incoming Call" has no sound of its own: it plays the stored ring signal, here the soft one
    // written before create().
    QCOMPARE(m_Audio->device.plays.at(1).path, SoftRing);
    QCOMPARE(media->outputDevice(), QByteArray("before"));
}

void TestSoundsHandler::previewOffDuringCalls()
{
    create();
    QVERIFY(m_Form.previewRingSignal->isEnabled());
    // Emitted directly in place of a real call. The handler must follow both values, so the button
    // comes back when the calls end.
    emit m_Calls->activeCalls(true);
    QVERIFY(!m_Form.previewRingSignal->isEnabled());
    // The team-telephony preview keeps what it got when its list was filled.
    QVERIFY(m_Form.previewTeamTelephonyRingSignal->isEnabled());
    emit m_Calls->activeCalls(false);
    QVERIFY(m_Form.previewRingSignal->isEnabled());
}

void TestSoundsHandler::incomingMessageRowFollowsConfiguration_data()
{
    QTest::addColumn<bool>("commsHistory");
    QTest::newRow("id 129 on") << true;
    QTest::newRow("id 129 off") << false;
}

void TestSoundsHandler::incomingMessageRowFollowsConfiguration()
{
    QFETCH(bool, commsHistory);
    // Written before create() and set to false, so the unchecked box below shows that the row is
    // filled from the store even when it is hidden.
    Vorn::writeSetting(SettingsCatalogue::IncomingMessageSoundEnabled, false);
    create(true, commsHistory);
    QListWidgetItem* message = m_Form.soundEventsWidget->item(1);
    QCOMPARE(message->text(), QStringLiteral("Incoming Message"));
    // The row is hidden and not removed, so "Incoming Message" remains item 1 in both cases and
    // can be reached by its position.
    QCOMPARE(message->isHidden(), !commsHistory);
    QCOMPARE(message->checkState(), Qt::Unchecked);
    QVERIFY(!m_Form.soundEventsWidget->item(0)->isHidden());

    // A hidden row still saves what its check box holds.
    message->setCheckState(Qt::Checked);
    emit m_Container->saveSettings();
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::IncomingMessageSoundEnabled), true);
}

void TestSoundsHandler::mediaEngineGoneBeforePreview()
{
    create();
    m_Form.ringDeviceSelect->addItem(QStringLiteral("Use Output Device"));
    m_Form.ringDeviceSelect->addItem(QStringLiteral("Speaker"), QByteArray("speaker-b"));
    m_Form.ringDeviceSelect->setCurrentIndex(1);
    // The engine is destroyed while the handler still lives, although the handler was created with
    // a pointer into it. From here on the handler has to manage without it.
    m_Calls.reset();

    // The preview still plays, on the output in use; cancelling asks nothing of a handler gone.
    QTest::mousePress(m_Form.previewRingSignal, Qt::LeftButton);
    QCOMPARE(m_Audio->device.plays.size(), 1);
    QCOMPARE(m_Audio->device.plays.at(0).path, StandardRing);
    // The device is empty because none was ever set: without the engine, the choice of "speaker-b"
    // is not applied to the output.
    QCOMPARE(m_Audio->device.plays.at(0).device, QByteArray());
    emit m_Container->cancelSettings();
    QCOMPARE(m_Audio->handler.outputDevice(), QByteArray());
}

void TestSoundsHandler::withoutTheListOnlyTheOwnFile()
{
    const QString own = ownWav(QStringLiteral("mine.wav"));
    Vorn::writeSetting(SettingsCatalogue::DefaultRinger, own);
    // Takes the ring-signal list away before the handler looks for it. The call returns true only
    // if the resource is really unloaded, so nothing may still be using it.
    QVERIFY(QResource::unregisterResource(m_Audio->themeResources));
    create();
    // Registered again straight after create() and before the comparisons, because a failed check
    // leaves the function at once and the theme would stay unregistered.
    const bool registeredAgain = QResource::registerResource(m_Audio->themeResources);
    QVERIFY(registeredAgain);

    QCOMPARE(texts(m_Form.ringSignalSelect), QStringList({"Select other...", own}));
    QCOMPARE(m_Form.ringSignalSelect->currentIndex(), 1);
    // With no list there are no ring signals to choose from, so the box is disabled, yet the
    // user's file is still shown and selected.
    QVERIFY(!m_Form.ringSignalBox->isEnabled());
    // The busy-lamp alert's list stays usable.
    QCOMPARE(texts(m_Form.teamTelephonyRingSelect), QStringList({"Select other..."}));
    QVERIFY(m_Form.previewTeamTelephonyRingSignal->isEnabled());
    emit m_Container->saveSettings();
    // Saving with the box disabled must not lose the user's own file.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::DefaultRinger), own);
}

// Container and the test class both declare Q_OBJECT in this source file, so the moc output is
// included after them.
QTEST_MAIN(TestSoundsHandler)
#include "tst_sounds_handler.moc"
