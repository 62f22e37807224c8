/*
 * Checks the popup's layout, how its content is placed and replaced, and that it closes at
 * sign-out. The outer layout holds one row, in which the contents layout sits between two spacers;
 * setContent() fills that contents layout, adding a spacer below the widget when a positive
 * spacing is given. After each test cleanup() runs pending deletions and then expects no top-level
 * window, so a test must delete or close each popup it makes.
 */
#include "Widgets/popup_window.h"
#include "support/application_test_main.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QVBoxLayout* contentsLayout(const QWidget* popup)
{
    // The search is recursive, which is needed because a nested layout is a child of its parent
    // layout, not of the widget.
    return popup->findChild<QVBoxLayout*>(QStringLiteral("popupContentsLayout"));
}

// A popup whose content owner keeps the old content, as a message box switching pages does.
class PopupFixture
{
public:
    PopupFixture()
        : popup(new PopupWindow(false))
    {
    }
    // Does nothing if the popup has already deleted itself, as the QPointer is null by then.
    ~PopupFixture() { delete popup.data(); }
    QPointer<PopupWindow> popup;
};

} // namespace

class TestPopupWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void form();
    void titleAndContentConstructor();
    void isRegistered();
    void setContent_data();
    void setContent();
    void setContentThroughBase();
    void setTitleThroughBase();
};

void TestPopupWindow::cleanup()
{
    // A closed window is only scheduled for deletion, so it would still be counted below without
    // this step.
    runDeferredDeletes();
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

void TestPopupWindow::form()
{
    PopupFixture fixture;
    PopupWindow* popup = fixture.popup;
    QCOMPARE(popup->objectName(), QStringLiteral("popupWindow"));
    QCOMPARE(popup->size(), QSize(106, 64));
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    // Resizable: no fixed-size hint, maximise allowed.
    QVERIFY(!(popup->windowFlags() & Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(popup->canMaximize());

    auto* outer = qobject_cast<QVBoxLayout*>(popup->layout());
    QVERIFY(outer);
    QCOMPARE(outer->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(outer->spacing(), 0);
    QCOMPARE(outer->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(outer->count(), 1);
    QCOMPARE(outer->stretch(0), 1);

    auto* control = popup->findChild<QHBoxLayout*>(QStringLiteral("popupControlLayout"));
    QVERIFY(control);
    QCOMPARE(control->spacing(), 0);
    QCOMPARE(control->count(), 3);
    QCOMPARE(control->itemAt(1)->layout(), contentsLayout(popup));
    // The side spacers are 0 pixels wide and may not grow, so the contents layout gets the width
    // of the row.
    for (int side : {0, 2}) {
        QSpacerItem* spacer = control->itemAt(side)->spacerItem();
        QVERIFY(spacer);
        QCOMPARE(spacer->sizeHint(), QSize(0, 20));
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }

    QVBoxLayout* contents = contentsLayout(popup);
    QCOMPARE(contents->spacing(), 0);
    QCOMPARE(contents->sizeConstraint(), QLayout::SetNoConstraint);
    const QMargins margins = contents->contentsMargins();
    QCOMPARE(margins.left(), 5);
    QCOMPARE(margins.right(), 5);
    QCOMPARE(margins.bottom(), 5);
    // The top margin is left unset: what any nested layout gets from the style.
    QWidget reference;
    // Nested like the contents layout, because default margins depend on whether a layout sits on
    // a widget or inside another layout.
    auto* referenceOuter = new QVBoxLayout(&reference);
    auto* unset = new QVBoxLayout();
    referenceOuter->addLayout(unset);
    QCOMPARE(margins.top(), unset->contentsMargins().top());
    QCOMPARE(contents->count(), 0);
}

void TestPopupWindow::titleAndContentConstructor()
{
    auto* content = new QLabel(QStringLiteral("Your password expires today."));
    PopupWindow popup(QStringLiteral("Password change notification"), content, false);
    QCOMPARE(popup.windowTitle(), QStringLiteral("Password change notification"));
    QCOMPARE(popup.windowIconText(), QStringLiteral("Password change notification"));
    QCOMPARE(contentsLayout(&popup)->count(), 1);
    QCOMPARE(contentsLayout(&popup)->itemAt(0)->widget(), content);
    // A widget in a layout becomes a child of the popup, not of the layout, so it is deleted with
    // the popup.
    QCOMPARE(content->parent(), &popup);
}

void TestPopupWindow::isRegistered()
{
    QPointer<PopupWindow> popup(new PopupWindow(false));
    popup->show();
    application()->windowManager().cbSigningOut();
    runDeferredDeletes();
    // Nothing else closes the popup here, so its deletion shows that it was registered with the
    // window manager.
    QVERIFY(!popup);
}

void TestPopupWindow::setContent_data()
{
    QTest::addColumn<bool>("earlierSpacer");
    QTest::addColumn<int>("bottomSpacing");
    QTest::addColumn<int>("items");

    // Only a positive spacing adds a spacer: -3 and 0 leave one item, 1 and 12 give two. The
    // earlier content may have its own spacer, which replacing must remove as well; if the old
    // items stayed, the last row would count four instead of two.
    QTest::newRow("no spacing") << true << 0 << 1;
    QTest::newRow("negative spacing") << true << -3 << 1;
    QTest::newRow("one pixel") << false << 1 << 2;
    QTest::newRow("twelve pixels") << true << 12 << 2;
}

void TestPopupWindow::setContent()
{
    QFETCH(bool, earlierSpacer);
    QFETCH(int, bottomSpacing);
    QFETCH(int, items);

    PopupFixture fixture;
    PopupWindow* popup = fixture.popup;
    QPointer<QLabel> earlier(new QLabel(QStringLiteral("earlier")));
    popup->setContent(earlier, earlierSpacer ? 8 : 0);
    QCOMPARE(contentsLayout(popup)->count(), earlierSpacer ? 2 : 1);

    auto* content = new QLabel(QStringLiteral("now"));
    popup->setContent(content, bottomSpacing);

    QVBoxLayout* contents = contentsLayout(popup);
    QCOMPARE(contents->count(), items);
    QCOMPARE(contents->itemAt(0)->widget(), content);
    QCOMPARE(contents->stretch(0), 0);
    QCOMPARE(contents->itemAt(0)->alignment(), Qt::Alignment());
    if (items == 2) {
        QSpacerItem* spacer = contents->itemAt(1)->spacerItem();
        QVERIFY(spacer);
        QCOMPARE(spacer->sizeHint(), QSize(1, bottomSpacing));
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    // The earlier content is its owner's to delete; it stays a child of the popup.
    QVERIFY(earlier);
    QCOMPARE(earlier->parent(), popup);
}

void TestPopupWindow::setContentThroughBase()
{
    // Derived message boxes replace the content through the virtual.
    PopupFixture fixture;
    auto* content = new QLabel(QStringLiteral("text"));
    PopupWindow* popup = fixture.popup;
    // Without a spacing argument no spacer is added, so the widget is the single item.
    popup->setContent(content);
    QCOMPARE(contentsLayout(popup)->count(), 1);
    QCOMPARE(contentsLayout(popup)->itemAt(0)->widget(), content);
}

void TestPopupWindow::setTitleThroughBase()
{
    PopupFixture fixture;
    Widgets::Window* window = fixture.popup;
    window->setTitle(QStringLiteral("Proxy authentication"));
    QCOMPARE(fixture.popup->windowTitle(), QStringLiteral("Proxy authentication"));
    QCOMPARE(fixture.popup->windowIconText(), QStringLiteral("Proxy authentication"));
}

int main(int argc, char** argv)
{
    // isRegistered() needs the application's window manager, so a bare QApplication from
    // QTEST_MAIN would not do.
    return runWithApplication<TestPopupWindow>(argc, argv);
}

#include "tst_popup_window.moc"
