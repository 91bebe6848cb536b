/*
 * Checks message boxes from both ends. Text fitting is measured directly with font metrics, and
 * real error boxes are opened, inspected from a timer inside their own event loop and closed with
 * OK. The tests for repeated boxes open no window: a BoxScript answers in the user's place and
 * counts the requests that reach it.
 */
#include "platform/desktop/Seams.h"
#include "platform/toolkit/BoxScript.h"
#include "platform/toolkit/Modal.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

using namespace platform;

namespace {

// Shows an error box with the text, lets inspect look at it, then presses OK.
void showErrorBox(const QString& text, const std::function<void(QMessageBox*)>& inspect)
{
    // Queued before errorBox, which does not return until the box is closed; the timer fires in
    // the box's event loop. Capturing by reference holds for the same reason: this function is
    // still running then.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(currentModal());
        QVERIFY(box);
        // The box gets its final size and place when shown, and inspect may read them.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        inspect(box);
        box->button(QMessageBox::Ok)->click();
    });
    errorBox(text);
}

QString shownText(QMessageBox* box)
{
    // The object name that Qt gives the label holding a message box's main text.
    return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
}

} // namespace

// Boxes show their texts as plain text, within the screen, whatever a typed
// name puts into them.
class TestBoxes : public QObject {
    Q_OBJECT
private slots:
    void fitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("bounds");
        QTest::addColumn<bool>("whole"); // every character shown, none cut

        // No spaces in it, so it can be wrapped only by breaking inside the word.
        const QString word = QStringLiteral("Ж").repeated(400);
        QStringList words;
        for (int i = 0; i < 1000; ++i)
            words << QStringLiteral("слово%1").arg(i);
        QTest::newRow("short") << QStringLiteral("Выйти из программы?") << QSize(300, 300) << true;
        QTest::newRow("own lines") << QStringLiteral("один\nдва\nтри") << QSize(300, 300) << true;
        // At 10 pixels a letter, say, the word is 4000 pixels wide and takes 20 lines of 200,
        // which the height has room for.
        QTest::newRow("one word wider than the box") << word << QSize(200, 2000) << true;
        QTest::newRow("a thousand words") << words.join(u' ') << QSize(200, 300) << false;
        // With a line spacing of 17 pixels, for example, a height of 40 holds two lines, too few
        // for 400 letters.
        QTest::newRow("a word too long for the lines") << word << QSize(200, 40) << false;
        QTest::newRow("too many own lines")
            << QStringLiteral("a\n").repeated(100) << QSize(200, 100) << false;
    }
    void fitText()
    {
        QFETCH(QString, text);
        QFETCH(QSize, bounds);
        QFETCH(bool, whole);

        const QFont font = QGuiApplication::font();
        const QFontMetrics metrics(font);
        const QString fitted = platform::fitText(text, font, bounds);
        const QStringList lines = fitted.split(u'\n');
        QVERIFY(!fitted.isEmpty());
        // One line is allowed even where the bounds are lower than a line, since the result may
        // not be empty.
        QVERIFY2(lines.size() * metrics.lineSpacing() <= std::max(bounds.height(), metrics.lineSpacing()),
            qPrintable(QString::number(lines.size())));
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= bounds.width(), qPrintable(line));
        if (whole) {
            // Wrapping may turn a space into a line break or add a break inside a word, so both
            // are left out of the comparison: "из\nпрограммы" and "из программы" both become
            // "изпрограммы".
            QCOMPARE(QString(fitted).remove(u'\n').remove(u' '), QString(text).remove(u'\n').remove(u' '));
        } else {
            // A cut text ends with an ellipsis, which tells the reader that something is left out.
            QVERIFY(fitted.endsWith(QChar(0x2026)));
            QVERIFY(text.startsWith(lines.first().trimmed()));
        }
    }

    void markupShownAsTyped()
    {
        const QString text = QStringLiteral("Не найден файл сигнала - wav/<b>x</b>.wav!");
        QString shown;
        // Starts as a value other than the expected one, so the check can't pass unless the label
        // was really read.
        Qt::TextFormat format = Qt::AutoText;
        showErrorBox(text, [&](QMessageBox* box) {
            shown = shownText(box);
            format = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->textFormat();
        });
        QCOMPARE(shown, text);
        QCOMPARE(format, Qt::PlainText);
    }

#ifdef Q_OS_UNIX
    // A picture named in the text is never loaded: a FIFO would hold the
    // whole program, /dev/zero would fill the memory.
    void namedPictureNotLoaded()
    {
        SilentFifo fifo;
        const QString text
            = QStringLiteral("Не найден файл сигнала - wav/<img src=\"%1\">.wav!").arg(fifo.path);
        const bool opened = fifo.openedDuring([&] { showErrorBox(text, [](QMessageBox*) {}); });
        QVERIFY(!opened);
    }
#endif

    // A box asked for again from inside the same open box, as a repeated
    // command does, is not shown: it answers as closed without a choice. A
    // box that differs in anything is shown inside it.
    void repeatOfOpenBox_data()
    {
        QTest::addColumn<BoxRequest>("outer");
        QTest::addColumn<BoxRequest>("inner");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("answer"); // the inner box's; a shown one is answered Yes

        const BoxRequest error{QStringLiteral("Cannot make a visible window modal."),
            QStringLiteral("Звонибор"), MB_OK | MB_ICONERROR};
        const BoxRequest question{QStringLiteral("Выйти из программы?"), QStringLiteral("Подтверждение"),
            MB_YESNO | MB_ICONQUESTION};
        // Closed without a choice, a box with only an OK button answers IDOK, while one with Yes
        // and No answers IDNO.
        QTest::newRow("the same OK box") << error << error << false << int(IDOK);
        QTest::newRow("the same question") << question << question << false << int(IDNO);
        QTest::newRow("another text")
            << error << BoxRequest{QStringLiteral("Нет ответа."), error.caption, error.flags} << true
            << int(IDYES);
        QTest::newRow("another caption")
            << question << BoxRequest{question.text, QStringLiteral("Ошибка"), question.flags} << true
            << int(IDYES);
        QTest::newRow("other buttons")
            << question << BoxRequest{question.text, question.caption, MB_OK} << true << int(IDYES);
    }
    void repeatOfOpenBox()
    {
        QFETCH(BoxRequest, outer);
        QFETCH(BoxRequest, inner);
        QFETCH(bool, shown);
        QFETCH(int, answer);

        BoxScript script;
        // The only scripted answer goes to whichever box is answered first. A shown inner box is
        // answered while the outer one is still in onAsk, so it takes IDYES and the outer falls
        // back to IDOK; if the inner is held back, the outer takes IDYES.
        script.answers = {IDYES};
        int innerAnswer = 0;
        script.onAsk = [&](const BoxRequest&) {
            // True only for the first outer box. The inner box makes the count 2, and the reopened
            // outer box comes later still, so neither opens another.
            if (script.asked.size() == 1)
                innerAnswer = messageBox(inner.text, inner.caption, inner.flags);
        };
        messageBox(outer.text, outer.caption, outer.flags);
        QCOMPARE(script.asked.size(), shown ? 2 : 1);
        QCOMPARE(script.asked.last(), shown ? inner : outer);
        QCOMPARE(innerAnswer, answer);

        // Closed, the box opens again.
        messageBox(outer.text, outer.caption, outer.flags);
        // One more than before: 2 becomes 3 where the inner box was shown, 1 becomes 2 where it
        // was not.
        QCOMPARE(script.asked.size(), shown ? 3 : 2);
        QCOMPARE(script.asked.last(), outer);
    }

    void longNameKeepsBoxOnScreen_data()
    {
        QTest::addColumn<QString>("name");
        QStringList words;
        for (int i = 0; i < 1000; ++i)
            words << QStringLiteral("слово");
        QTest::newRow("a thousand words") << words.join(u' ');
        // With no space to wrap at, this name would widen the box unless it is broken or cut.
        QTest::newRow("one long word") << QStringLiteral("x").repeated(5000);
    }
    void longNameKeepsBoxOnScreen()
    {
        QFETCH(QString, name);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect box;
        QRect button;
        showErrorBox(QStringLiteral("Не найден файл сигнала - wav/") + name + QStringLiteral(".wav!"),
            [&](QMessageBox* shown) {
                // The frame counts too: title bar and borders have to fit on the screen with the
                // contents.
                box = shown->frameGeometry();
                QAbstractButton* ok = shown->button(QMessageBox::Ok);
                // A widget's own position is relative to its parent, so the corner is mapped to
                // screen coordinates to compare with the screen's area.
                button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            });
        QVERIFY2(box.width() <= screen.width() && box.height() <= screen.height(),
            qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
        // A box of a fitting size could still lie partly outside, so the button needed to close it
        // is checked by place.
        QVERIFY(screen.contains(button));
    }
};

QTEST_MAIN(TestBoxes)
#include "test_boxes.moc"
