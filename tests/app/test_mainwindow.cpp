/*
 * Checks the main window's layout, its compact and full views, focus and key handling, and the
 * boxes that ask questions or show errors. The forms are built before each test function or data
 * row and dropped after it, and the tests reach them through global pointers such as Form1. Boxes
 * are either answered and recorded by a BoxScript, or opened for real and worked by a zero-delay
 * timer queued beforehand. In the second case the timer's code has to press a button, or the call
 * that opened the box would never return.
 */
#include "actions/Unit2.h"
#include "alarm/RxClock.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "info/Unit3.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/BoxScript.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Error.h"
#include "platform/toolkit/MessageBox.h"
#include "platform/toolkit/Modal.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QWindow>
#include <QtTest>
#include <optional>

using namespace platform;

namespace {

// Looks a control up by its object name, at any depth below Form1. The result is null when no
// widget has that name.
QWidget* control(const char* name)
{
    return Form1->findChild<QWidget*>(QLatin1String(name));
}

// Returns the visible text for the kinds of control that have one; push buttons, check boxes and
// radio buttons share the first branch. Others, such as the number fields, give an empty string,
// which is why their rows in formDefinition_data have no caption.
QString captionOf(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

} // namespace

// Qt Test runs each slot between init and cleanup, so changes to a form do not reach the next test
// or data row.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formDefinition_data();
    void formDefinition();
    void windowsAndFrames();
    void focusStartsOnSelectedModeButton();
    void compactAndFullViews();
    void fullViewClamps_data();
    void fullViewClamps();
    void settingsCommandShowsFullView();
    void stayOnTopInPlace();
    void checkBoxKeyRule();
    void arrowKeysMoveFocusInTabOrder_data();
    void arrowKeysMoveFocusInTabOrder();
    void closeAsksAndOnlyYesEnds();
    void questionBoxHasNoEscape();
    void modalBoxLeavesTrayMenuUsable();
    void boxButtonsFollowDesktopLanguage();
    void errorBoxText_data();
    void errorBoxText();
    void errorsInHandlersAreShown();

private:
    // Optional, so that the forms can be rebuilt for each test while the test object itself lives
    // on.
    std::optional<Forms> forms_;
};

void TestMainWindow::init()
{
    // errorsInHandlersAreShown expects this title as the caption of its first box.
    Application::setTitle(QStringLiteral("Звонибор"));
    forms_.emplace();
}

void TestMainWindow::cleanup()
{
    forms_.reset();
}

void TestMainWindow::formDefinition_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // height 0: follows the font
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<bool>("bold");

    // Positions are relative to the named parent, not to the window. The defaults of 11 pixels and
    // not bold cover the plain controls, so just the others state a font.
    auto row = [](const char* name, const char* parent, QRect geometry, const QString& caption,
                   const QString& hint, int fontPixels = 11, bool bold = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry << caption
                            << hint << fontPixels << bold;
    };
    // The three blocks directly on the form fill it from top to bottom: 40 for the clock, 40 for
    // Panel1 and 210 for Panel2 make the full height of 290.
    row("RxClock1", "Form1", {0, 0, 200, 40}, {}, {}, 16, true);
    row("Button3", "RxClock1", {182, 2, 15, 36}, QStringLiteral(" < "), QStringLiteral("Скрыть"), 11, true);
    row("Panel5", "RxClock1", {2, 2, 15, 36}, {}, {}, 16, true);
    row("Panel1", "Form1", {0, 40, 200, 40}, {}, {});
    row("CheckBox4", "Panel1", {10, 1, 97, 17}, QStringLiteral("Поверх всех"),
        QStringLiteral("Показывать часы поверх всех окон"));
    row("CheckBox1", "Panel1", {10, 20, 159, 17}, QStringLiteral("Включить звонибор"), {});
    row("Panel2", "Form1", {0, 80, 200, 210}, {}, {});
    // Both mode buttons are children of Panel2, not of the panels that hold their fields. Qt makes
    // radio buttons with the same parent exclude each other, so moving one into Panel3 would break
    // the choice.
    row("RadioButton1", "Panel2", {2, 2, 60, 15}, QStringLiteral("Время"),
        QStringLiteral("Сигнал в заданное время"));
    row("RadioButton2", "Panel2", {2, 58, 60, 15}, QStringLiteral("Звонибор"),
        QStringLiteral("Сигнал через заданное время"));
    row("Panel3", "Panel2", {1, 1, 198, 56}, {}, {});
    row("SpinEdit1", "Panel3", {30, 20, 40, 26}, {}, QStringLiteral("Часы"), 13, true);
    // The height is left open here, while the first field of each row must be exactly 26 high.
    row("SpinEdit2", "Panel3", {80, 20, 40, 0}, {}, QStringLiteral("Минуты"), 13, true);
    row("SpinEdit3", "Panel3", {130, 20, 40, 0}, {}, QStringLiteral("Секунды"), 13, true);
    row("Panel4", "Panel2", {1, 57, 198, 56}, {}, {});
    row("SpinEdit4", "Panel4", {30, 20, 40, 26}, {}, QStringLiteral("Часы"), 13, true);
    row("SpinEdit5", "Panel4", {80, 20, 40, 0}, {}, QStringLiteral("Минуты"), 13, true);
    row("SpinEdit6", "Panel4", {130, 20, 40, 0}, {}, QStringLiteral("Секунды"), 13, true);
    row("GroupBox1", "Panel2", {1, 113, 198, 96}, QStringLiteral("  Действие  "), {});
    row("CheckBox2", "GroupBox1", {8, 17, 65, 17}, QStringLiteral("Звонок"),
        QStringLiteral("Сигнализировать звонком"));
    row("ComboBox1", "GroupBox1", {80, 15, 89, 21}, QStringLiteral("Alarm 1"),
        QStringLiteral("Выбрать звук звонка"));
    row("Button1", "GroupBox1", {176, 15, 17, 20}, QStringLiteral(">>"), QStringLiteral("Прослушать"), 11,
        true);
    row("TrackBar1", "GroupBox1", {9, 38, 180, 20}, {}, {});
    row("Bevel1", "GroupBox1", {2, 60, 194, 2}, {}, {});
    row("CheckBox3", "GroupBox1", {8, 72, 81, 17}, QStringLiteral("Сообщение"),
        QStringLiteral("Сигнализировать сообщением"));
    row("Button2", "GroupBox1", {100, 70, 57, 20}, QStringLiteral("Ввести"),
        QStringLiteral("Ввести текст сообщения"));
    row("Button4", "GroupBox1", {176, 70, 17, 20}, QStringLiteral(">>"), QStringLiteral("Просмотр"), 11,
        true);
}

void TestMainWindow::formDefinition()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(int, fontPixels);
    QFETCH(bool, bold);

    // Checked before use, so a renamed or missing control fails its own row instead of crashing
    // the run.
    QWidget* w = control(name.toLatin1().constData());
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->pos(), geometry.topLeft());
    // Captions may take more room than the form gives them, never less.
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        QVERIFY(w->width() >= geometry.width());
    else
        QCOMPARE(w->width(), geometry.width());
    // Rows with height 0 skip this check.
    if (geometry.height())
        QCOMPARE(w->height(), geometry.height());
    QCOMPARE(captionOf(w), caption);
    QCOMPARE(w->toolTip(), hint);
    // Qt reports -1 here for a font sized in points, so this also shows that the size was set in
    // pixels and does not vary with screen resolution.
    QCOMPARE(w->font().pixelSize(), fontPixels);
    QCOMPARE(w->font().bold(), bold);
    // Start-up leaves the interval fields disabled until that mode is chosen.
    const QStringList disabledAtStart{
        QStringLiteral("SpinEdit4"), QStringLiteral("SpinEdit5"), QStringLiteral("SpinEdit6")};
    // A widget also counts as disabled when one of its parents is, so this proves the panels
    // around the other controls are enabled too.
    QCOMPARE(w->isEnabled(), !disabledAtStart.contains(name));
}

void TestMainWindow::windowsAndFrames()
{
    struct Expected {
        QWidget* window;
        QString caption;
        QSize client;
        bool minimise;
    };
    // The sizes are those of the client area, without the frame. The last column tells which
    // window has a minimise button.
    const Expected windows[] = {
        {Form1, QStringLiteral("Звонибор"), {200, 290}, true},
        {Form2, QStringLiteral("Будильник"), {500, 61}, false},
        {Fabout, QStringLiteral("Звонибор - О программе"), {300, 100}, false},
    };
    for (const Expected& e : windows) {
        QVERIFY(e.window);
        QCOMPARE(e.window->windowTitle(), e.caption);
        // The about window may widen for a wide desktop font, never shrink.
        if (e.window == Fabout)
            QVERIFY(e.window->width() >= e.client.width() && e.window->height() == e.client.height());
        else
            QCOMPARE(e.window->size(), e.client);
        // Minimum, maximum and current size are all equal, which is what stops the user from
        // resizing the window.
        QCOMPARE(e.window->minimumSize(), e.window->size());
        QCOMPARE(e.window->maximumSize(), e.window->size());
        // Building the forms shows none of them. This has to be checked before Form1 is shown
        // further down.
        QVERIFY(e.window->isHidden());
        const Qt::WindowFlags flags = e.window->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), e.minimise);
    }
    auto* rx = qobject_cast<TRxClock*>(control("RxClock1"));
    QVERIFY(!rx->ShowHint());
    QVERIFY(Form1->CheckBox2->isChecked());
    QVERIFY(Form1->CheckBox3->isChecked());
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(!Form1->CheckBox4->isChecked());
    QVERIFY(Form1->RadioButton1->isChecked());
    // Eight entries, so the last index is 7 and holds Alarm 8.
    QCOMPARE(Form1->ComboBox1->count(), 8);
    QCOMPARE(Form1->ComboBox1->itemText(7), QStringLiteral("Alarm 8"));
    QCOMPARE(Form1->TrackBar1->minimum(), 2);
    QCOMPARE(Form1->TrackBar1->maximum(), 5);
    QCOMPARE(Form1->TrackBar1->value(), 2);
    // The page step is larger than the whole range from 2 to 5, so one page key or groove click
    // reaches the end.
    QCOMPARE(Form1->TrackBar1->pageStep(), 5);
    QCOMPARE(Form1->TrackBar1->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, Form1->TrackBar1), 10);
    QCOMPARE(Form1->ComboBox1->view()->sizeHintForRow(0), 13);

    // Shown centred on the primary screen.
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame's size is known only once the window is up: allow for it.
    const QRect frame = Form1->frameGeometry();
    // The larger of the frame's extra width and height. With a frame 10 wider and 30 taller than
    // the client area, the centre may be off by 30; with no frame it has to match exactly.
    const int slack = std::max(frame.width() - Form1->width(), frame.height() - Form1->height());
    QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= slack);
    QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= slack);
}

void TestMainWindow::focusStartsOnSelectedModeButton()
{
    Form1->show();
    // Being exposed is not enough here: Qt reports a focus widget just for the active window.
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(QApplication::focusWidget(), Form1->RadioButton1);

    // The selected mode button is the window's only tab stop.
    for (QWidget* w : Form1->findChildren<QWidget*>()) {
        if (w->window() != Form1) // drop-down lists are windows of their own
            continue;
        // Policies are bit masks, and stronger ones such as StrongFocus contain the TabFocus bit,
        // so the bit is masked out instead of comparing the whole policy.
        const bool tabStop = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        // Works in both directions: the selected button must accept Tab, and every other widget in
        // the window must not. The message names the widget that broke the rule.
        QVERIFY2(tabStop == (w == Form1->RadioButton1),
            qPrintable(w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className())));
    }
    // The tab stop moves along with the selection.
    Form1->RadioButton2->setChecked(true);
    QVERIFY(Form1->RadioButton2->focusPolicy() & Qt::TabFocus);
    QVERIFY(!(Form1->RadioButton1->focusPolicy() & Qt::TabFocus));
}

void TestMainWindow::compactAndFullViews()
{
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Away from the screen's edges, so that growing back to full size does not push the window
    // elsewhere.
    Form1->move(100, 120);
    // Read back instead of assumed, since a window manager may place the window slightly
    // differently.
    const QPoint corner = Form1->pos();

    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    // Just the clock's strip remains, at its old height of 40 and narrowed from 200 to 130.
    QCOMPARE(Form1->size(), QSize(130, 40));
    QVERIFY(Form1->isCompact());
    QCOMPARE(Form1->Button3->text(), QStringLiteral(" > "));
    QCOMPARE(Form1->Button3->toolTip(), QStringLiteral("Развернуть"));
    // The button moves left by the 70 pixels the window loses, 182 - 70 = 112, and so keeps its
    // distance of 3 pixels from the right edge in both views.
    QCOMPARE(Form1->Button3->x(), 112);
    QCOMPARE(Form1->RxClock1->width(), 130);
    QCOMPARE(Form1->pos(), corner);

    // The same button leads back, and everything changed by the first click has to return.
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QCOMPARE(Form1->size(), QSize(200, 290));
    QVERIFY(!Form1->isCompact());
    QCOMPARE(Form1->Button3->text(), QStringLiteral(" < "));
    QCOMPARE(Form1->Button3->toolTip(), QStringLiteral("Скрыть"));
    QCOMPARE(Form1->Button3->x(), 182);
    QCOMPARE(Form1->pos(), corner);
}

void TestMainWindow::fullViewClamps_data()
{
    // Positions of the compact window relative to the screen's bottom-right
    // corner, counted in full-view outer sizes.
    QTest::addColumn<int>("fromRight");  // screen width - left
    QTest::addColumn<int>("fromBottom"); // screen height - top
    QTest::addColumn<bool>("movesLeft");
    QTest::addColumn<bool>("movesUp");

    QTest::newRow("well inside") << 400 << 400 << false << false;
    // Touching the edge still counts as inside, so 0 does not move the window while -1, one pixel
    // further, does.
    QTest::newRow("bottom edge exactly on the display's") << 400 << 0 << false << false;
    QTest::newRow("below the display") << 400 << -1 << false << true;
    QTest::newRow("right edge exactly on the display's") << 0 << 400 << false << false;
    QTest::newRow("past the right edge") << -1 << 400 << true << false;
    // The two directions are corrected independently of each other.
    QTest::newRow("past both") << -150 << -200 << true << true;
}

void TestMainWindow::fullViewClamps()
{
    QFETCH(int, fromRight);
    QFETCH(int, fromBottom);
    QFETCH(bool, movesLeft);
    QFETCH(bool, movesUp);

    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Measured while the window is still full; after the next click the frame would be that of the
    // compact view.
    const QSize fullOuter = Form1->frameGeometry().size();
    Form1->Button3Click(); // compact
    const QSize screen = platform::primaryScreenSize();
    // "exactly on the edge" means the full view's edge; offsets are relative to that.
    const QPoint start(
        screen.width() - fullOuter.width() - fromRight, screen.height() - fullOuter.height() - fromBottom);
    Form1->move(start);
    // Confirms that the window really went there. If it had been placed elsewhere, the comparison
    // below would test a different case.
    QCOMPARE(Form1->pos(), start);

    Form1->Button3Click(); // full, with the clamps
    // Sideways the window ends flush with the screen, but upwards it stops 35 pixels short of the
    // bottom. On a screen 1000 high with an outer height of 320, the row with -1 starts at 681 and
    // ends at 645, although it overlapped by a single pixel.
    const QPoint expected(movesLeft ? screen.width() - fullOuter.width() : start.x(),
        movesUp ? screen.height() - fullOuter.height() - 35 : start.y());
    QCOMPARE(Form1->pos(), expected);
}

void TestMainWindow::settingsCommandShowsFullView()
{
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Compact and then hidden, so the command has to do both: show the window and expand it.
    Form1->Button3Click();
    Form1->hide();
    Form1->N4Click();
    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->size(), QSize(200, 290));
    QCOMPARE(Form1->Button3->text(), QStringLiteral(" < "));
}

void TestMainWindow::stayOnTopInPlace()
{
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Setting flags through QWidget hides the window and can replace its native handle. An
    // unchanged handle and geometry show that the switch happens in place, without flicker.
    const WId native = Form1->winId();
    const QRect geometry = Form1->geometry();

    QTest::mouseClick(Form1->CheckBox4, Qt::LeftButton);
    QVERIFY(Form1->CheckBox4->isChecked());
    // The native window and the widget each keep their own flags, and the two must agree.
    QVERIFY(Form1->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    QVERIFY(Form1->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(Form1->winId(), native);
    QCOMPARE(Form1->geometry(), geometry);
    QVERIFY(Form1->isVisible());

    // A key-down re-applies the stacking and changes nothing.
    QTest::keyClick(Form1->CheckBox4, Qt::Key_A);
    QVERIFY(Form1->CheckBox4->isChecked());
    QVERIFY(Form1->windowHandle()->flags() & Qt::WindowStaysOnTopHint);

    // Clearing the box has to undo both flags, again without a new window.
    QTest::mouseClick(Form1->CheckBox4, Qt::LeftButton);
    QVERIFY(!(Form1->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(Form1->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(Form1->winId(), native);
    QCOMPARE(Form1->geometry(), geometry);
}

void TestMainWindow::checkBoxKeyRule()
{
    QWidget window;
    // A check box outside the main form, owned by the local window, so no handlers but the ones
    // connected below take part.
    auto* box = new CheckBox(QStringLiteral("Поле"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    // The click handler sees the state at each run.
    QList<bool> clickStates;
    // Both signals feed one list, so its length counts the runs and its values show the state at
    // each run.
    connect(box, &CheckBox::KeyDown, [&] { clickStates << box->isChecked(); });
    connect(box, &QCheckBox::toggled, [&] { clickStates << box->isChecked(); });

    QTest::keyClick(box, Qt::Key_A);
    QCOMPARE(clickStates, QList<bool>({false}));

    clickStates.clear();
    QTest::keyClick(box, Qt::Key_Space);
    // The key-down comes first and still sees the old state; the release then toggles the box and
    // reports the new one.
    QCOMPARE(clickStates, QList<bool>({false, true}));

    clickStates.clear();
    // Keys that move the focus must not run the handler at all. Just the press is sent, since the
    // press is what raises KeyDown.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QTest::keyPress(box, key);
    QCOMPARE(clickStates, QList<bool>());

    // Auto-repeat runs it once per repeat.
    QTest::keyPress(box, Qt::Key_B);
    QTest::simulateEvent(box, true, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    QTest::simulateEvent(box, true, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    // One real press plus two repeats.
    QCOMPARE(clickStates.size(), 3);

    // Setting the state from code runs the handler only on a real change.
    clickStates.clear();
    // The space key left the box ticked, so this call changes nothing. The next one clears it and
    // reports false, and the last is again no change, which leaves a single entry.
    box->setChecked(true);
    box->setChecked(false);
    box->setChecked(false);
    QCOMPARE(clickStates, QList<bool>({false}));
}

void TestMainWindow::arrowKeysMoveFocusInTabOrder_data()
{
    QTest::addColumn<QString>("from");
    // Stored as a plain number, which the test turns back into a Qt::Key.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("arm box, right") << "CheckBox1" << int(Qt::Key_Right) << "CheckBox4";
    QTest::newRow("arm box, down") << "CheckBox1" << int(Qt::Key_Down) << "CheckBox4";
    QTest::newRow("on top, left") << "CheckBox4" << int(Qt::Key_Left) << "CheckBox1";
    // Panel1 holds just two boxes, so going past the last one arrives at the first, the same
    // target as going back.
    QTest::newRow("on top, right, round the end") << "CheckBox4" << int(Qt::Key_Right) << "CheckBox1";
    QTest::newRow("ring box, right") << "CheckBox2" << int(Qt::Key_Right) << "CheckBox3";
    // The ring box is first in its group and Button4 last, so going back from the first wraps to
    // the end.
    QTest::newRow("ring box, up, round the end") << "CheckBox2" << int(Qt::Key_Up) << "Button4";
    QTest::newRow("message box, left") << "CheckBox3" << int(Qt::Key_Left) << "CheckBox2";
    // The tab order differs from the layout: ComboBox1 sits beside the ring box but comes after
    // the message box.
    QTest::newRow("message box, down") << "CheckBox3" << int(Qt::Key_Down) << "ComboBox1";
}

void TestMainWindow::arrowKeysMoveFocusInTabOrder()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    Form1->show();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QWidget* box = control(from.toLatin1().constData());
    // Focus is set directly because Tab does not stop at these boxes, as
    // focusStartsOnSelectedModeButton shows.
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), control(to.toLatin1().constData()));
}

void TestMainWindow::closeAsksAndOnlyYesEnds()
{
    BoxScript boxes;
    // Used in order: the first question gets No, the second Yes.
    boxes.answers = {IDNO, IDYES};
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->Button3Click();
    // Taken in the compact view, so the check after No also shows that a refused close does not
    // expand or move the window.
    const QRect compact = Form1->frameGeometry();

    bool stillThereAfterNo = false;
    // Queued so that it runs once exec has started; ending the loop before then would have no
    // effect. Naming Form1 as context drops the call if the form is gone.
    QTimer::singleShot(0, Form1, [&] {
        Form1->close(); // No
        stillThereAfterNo = Form1->isVisible() && Form1->frameGeometry() == compact;
        Form1->N3Click(); // the tray's "Выход": Yes
    });
    // Returning at all is part of the test: unless Yes ends the event loop, this call waits for
    // ever.
    QCOMPARE(QCoreApplication::exec(), 0);

    QVERIFY(stillThereAfterNo);
    QCOMPARE(boxes.asked.size(), 2);
    for (const BoxRequest& request : boxes.asked) {
        QCOMPARE(request.text, QStringLiteral("Выйти из программы?"));
        QCOMPARE(request.caption, QStringLiteral("Подтверждение"));
        QCOMPARE(request.flags, MB_YESNO | MB_ICONQUESTION);
    }
}

void TestMainWindow::questionBoxHasNoEscape()
{
    int answer = 0;
    QList<int> buttons;
    bool openAfterEscapeAndClose = false;
    // Runs inside the loop of the box opened below. Its findings go into outer variables and are
    // checked after the box has closed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(platform::currentModal());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Подтверждение"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        for (QAbstractButton* b : box->buttons())
            buttons << int(box->standardButton(b));
        // Enter therefore answers Yes, while Escape has no button to stand for.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        // Lets any delayed closing take effect before the visibility is read.
        QCoreApplication::processEvents();
        openAfterEscapeAndClose = box->isVisible();
        // An ordinary answer ends the box; without it messageBox would not return.
        box->button(QMessageBox::No)->click();
    });
    answer = messageBox(
        QStringLiteral("Выйти из программы?"), QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION);
    QVERIFY(openAfterEscapeAndClose);
    QCOMPARE(answer, int(IDNO));
    // Platforms lay the buttons out in different orders, so they are sorted. Yes has the smaller
    // value in Qt and comes first.
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(buttons, QList<int>({int(QMessageBox::Yes), int(QMessageBox::No)}));
}

void TestMainWindow::modalBoxLeavesTrayMenuUsable()
{
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Starting compact gives the menu command a visible effect, since N4 expands the window.
    Form1->Button3Click(); // compact
    bool clickSwallowed = false;
    bool menuWorked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(platform::currentModal());
        QVERIFY(box);
        // The main window waits for the box...
        QTest::mouseClick(Form1->CheckBox4, Qt::LeftButton);
        clickSwallowed = !Form1->CheckBox4->isChecked();
        // ...but the tray menu's commands run at once.
        QMenu* menu = Form1->PopupMenu1;
        // popup returns at once, unlike exec, so the click on the entry can follow in the same
        // function.
        menu->popup(QPoint(10, 10));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Form1->N4).center());
        // Read while the box is still open, which proves that the command did not wait for it.
        menuWorked = !Form1->isCompact();
        box->button(QMessageBox::No)->click();
    });
    messageBox(
        QStringLiteral("Выйти из программы?"), QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION);
    QVERIFY(clickSwallowed);
    QVERIFY(menuWorked);
    // Once the box is gone the window takes input again.
    QTest::mouseClick(Form1->CheckBox4, Qt::LeftButton);
    QVERIFY(Form1->CheckBox4->isChecked());
}

void TestMainWindow::boxButtonsFollowDesktopLanguage()
{
    auto* app = static_cast<Application*>(QCoreApplication::instance());
    // Has to be loaded before the box is created, so that its buttons take the new captions.
    QVERIFY(app->useQtTranslations(QLocale(QLocale::Russian)));
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(platform::currentModal());
        QVERIFY(box);
        captions << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
        box->button(QMessageBox::Yes)->click();
    });
    messageBox(
        QStringLiteral("Выйти из программы?"), QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION);
    // Restored before the comparison, because a failing QCOMPARE leaves the function and would
    // keep Russian in force for the tests that follow.
    app->useQtTranslations(QLocale(QLocale::English));
    QCOMPARE(captions, QStringList({QStringLiteral("&Да"), QStringLiteral("&Нет")}));
}

void TestMainWindow::errorBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The last character decides. Letters and digits sort after the full stop and get one added;
    // an exclamation mark, a closing bracket and the stop itself do not.
    QTest::newRow("letter") << QStringLiteral("Ошибка ввода") << QStringLiteral("Ошибка ввода.");
    QTest::newRow("digit") << QStringLiteral("code 5") << QStringLiteral("code 5.");
    // This text also ends in a letter, so the quotes at its start make no difference.
    QTest::newRow("quote sorts before the stop") << QStringLiteral("'' is not a valid integer value")
                                                 << QStringLiteral("'' is not a valid integer value.");
    QTest::newRow("exclamation") << QStringLiteral("Стоп!") << QStringLiteral("Стоп!");
    QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("bracket") << QStringLiteral("(x)") << QStringLiteral("(x)");
    // With no last character to judge, the text stays empty instead of becoming a lone stop.
    QTest::newRow("empty") << QString() << QString();
}

void TestMainWindow::errorBoxText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Application::errorBoxText(text), shown);
}

void TestMainWindow::errorsInHandlersAreShown()
{
    BoxScript boxes;
    // 60 is one past the last valid second. The error leaves setAlarmSecond and runGuarded turns
    // it into a box, so the test itself carries on.
    runGuarded([] { Form1->RxClock1->setAlarmSecond(60); });
    QCOMPARE(boxes.asked.size(), 1);
    // Just the ending is compared here, leaving the wording of the range error open.
    QVERIFY(boxes.asked[0].text.endsWith(QLatin1Char('.')));
    QCOMPARE(boxes.asked[0].caption, QStringLiteral("Звонибор"));
    QCOMPARE(boxes.asked[0].flags, MB_OK | MB_ICONERROR);

    // An error from a connected handler is shown the same way.
    QPushButton button;
    // guarded wraps the handler so that the error is caught before it reaches Qt's signal code,
    // which exceptions must not cross.
    connect(&button, &QPushButton::clicked, guarded([] { throw Error(QStringLiteral("Сбой")); }));
    // click runs the handler directly, so the box is already recorded when it returns.
    button.click();
    QCOMPARE(boxes.asked.size(), 2);
    // The stop is added by the rule that errorBoxText tests: the text ends in a letter.
    QCOMPARE(boxes.asked[1].text, QStringLiteral("Сбой."));
}

int main(int argc, char** argv)
{
    // Created before any form and kept for the whole run; boxButtonsFollowDesktopLanguage relies
    // on the instance being an Application when it casts it.
    Application app(argc, argv);
    TestMainWindow test;
    // Returns the number of failed tests, so the process exits with 0 when all of them pass.
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow.moc"
