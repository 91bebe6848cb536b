#include "app/ProgramFixture.h"
#include "platform/desktop/Seams.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/BoxScript.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/SpinEdit.h"

#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>
#include <optional>
#include <random>

// Random typing, pasting, arrow clicks, mode switches and focus changes in
// the six time fields of the main window, each step checked against a model
// of the fields' wrap-and-carry rules. ZVONIBOR_SPIN_SEED replays a run.

using platform::SpinEdit;

namespace {

// Per field: the largest value kept, the arrows' upper bound, the field that
// takes its carry (-1: none) and its weight in seconds within its row.
struct FieldRule {
    int kept;
    int maxValue;
    int carryInto;
    int unit;
};
constexpr FieldRule kRules[6] = {
    {23, 24, -1, 3600},
    {59, 60, 0, 60},
    {59, 60, 1, 1},
    {23, 24, -1, 3600},
    {59, 60, 3, 60},
    {59, 60, 4, 1},
};
constexpr int kMaxLength = 2;

// A whole number as the fields read it: blanks in front, a sign, then decimal
// digits or hexadecimal ones behind "$" or "0x".
std::optional<int> numberIn(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^ *([+-]?)(?:\\$([0-9A-Fa-f]+)|0[xX]([0-9A-Fa-f]+)|([0-9]+))$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString hex = m.captured(2) + m.captured(3);
    const int magnitude = hex.isEmpty() ? m.captured(4).toInt() : hex.toInt(nullptr, 16);
    return m.captured(1) == u"-" ? -magnitude : magnitude;
}

// What the six fields should hold: their texts, which one has the focus and
// whether its whole text is selected. The cursor of the focused field is at
// the end whenever the model types into it.
struct FieldModel {
    QString text[6];
    int focused = -1;
    bool allSelected = false;

    int value(int f) const { return numberIn(text[f]).value_or(0); }

    // A write of Value: clamped to 0..maxValue, and the change rule runs
    // nested when the text changes.
    void write(int f, int v)
    {
        const QString t = QString::number(qBound(0, v, kRules[f].maxValue));
        if (t != text[f])
            changeTo(f, t);
    }
    void changeTo(int f, const QString& t)
    {
        text[f] = t;
        if (f == focused)
            allSelected = false;
        rule(f);
    }
    // Past its largest value a field wraps to 0 and adds one to the next.
    void rule(int f)
    {
        if (value(f) <= kRules[f].kept)
            return;
        write(f, 0);
        if (const int next = kRules[f].carryInto; next >= 0)
            write(next, value(next) + 1);
    }
    // Leaving a field puts a number outside 0..maxValue back in range.
    void leave(int f)
    {
        const std::optional<int> v = numberIn(text[f]);
        if (v && (*v < 0 || *v > kRules[f].maxValue))
            write(f, *v);
    }
    // Text typed or pasted at the end of the focused field, or over all of it.
    void insert(const QString& s)
    {
        const QString base = allSelected ? QString() : text[focused];
        const QString t = base + s.left(kMaxLength - base.size());
        allSelected = false;
        if (t != text[focused])
            changeTo(focused, t);
    }
    void backspace()
    {
        QString t = text[focused];
        if (allSelected)
            t.clear();
        else
            t.chop(1);
        allSelected = false;
        if (t != text[focused])
            changeTo(focused, t);
    }
};

} // namespace

class TestSpinRandom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomInputKeepsTheRules();

private:
    SpinEdit* field(int f) const { return fields_[f]; }
    int focusedField() const;
    bool rowEnabled(int f) const { return field(f)->isEnabled(); }
    QToolButton* arrow(int f, bool up) const;
    QStringList texts() const;

    std::optional<BoxScript> boxes_;
    std::optional<Program> program_;
    SpinEdit* fields_[6] = {};
};

void TestSpinRandom::initTestCase()
{
    platform::Application::setTitle(QStringLiteral("Звонибор"));
    boxes_.emplace();
    program_.emplace(at(0, 23, 59, 58));
    SpinEdit* const all[6] = {Form1->SpinEdit1, Form1->SpinEdit2, Form1->SpinEdit3, Form1->SpinEdit4,
        Form1->SpinEdit5, Form1->SpinEdit6};
    std::copy(std::begin(all), std::end(all), fields_);
    Form1->show();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void TestSpinRandom::cleanupTestCase()
{
    program_.reset();
    boxes_.reset();
}

int TestSpinRandom::focusedField() const
{
    for (int f = 0; f < 6; ++f)
        if (QApplication::focusWidget() == field(f)->editor())
            return f;
    return -1;
}

QToolButton* TestSpinRandom::arrow(int f, bool up) const
{
    for (QToolButton* button : field(f)->findChildren<QToolButton*>())
        if (button->arrowType() == (up ? Qt::UpArrow : Qt::DownArrow))
            return button;
    return nullptr;
}

QStringList TestSpinRandom::texts() const
{
    QStringList all;
    for (int f = 0; f < 6; ++f)
        all << field(f)->text();
    return all;
}

void TestSpinRandom::randomInputKeepsTheRules()
{
    const quint64 seed = seedFromEnvironment("ZVONIBOR_SPIN_SEED");
    qInfo("spin seed %llu (replay with ZVONIBOR_SPIN_SEED=%llu)", seed, seed);
    std::mt19937_64 random(seed);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto chance = [&](int percent) { return uniform(1, 100) <= percent; };

    const QString point = QLocale::system().decimalPoint();
    const QString otherPoint = point == u"." ? QStringLiteral(",") : QStringLiteral(".");
    // What a user may type: mostly digits, then signs, separators, refused
    // characters, Backspace ("\b") and Enter ("\r").
    const QStringList refused = {otherPoint, QStringLiteral("a"), QStringLiteral("$"), QStringLiteral(" "),
        QStringLiteral("ж"), QStringLiteral("\r")};
    const QStringList printable
        = QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
              QStringLiteral("9"), QStringLiteral("-"), QStringLiteral("+"), point}
        + refused.mid(0, 5);
    const QStringList keys
        = printable + QStringList{QStringLiteral("\b"), QStringLiteral("\b"), QStringLiteral("\r")};
    const QStringList pieces = {QStringLiteral("99"), QStringLiteral("-5"), QStringLiteral("$F"),
        QStringLiteral("0x"), QStringLiteral("24"), QStringLiteral("60"), QStringLiteral(" 7"),
        QStringLiteral("12:30"), QStringLiteral("ab"), QStringLiteral("5"), QString()};
    const QStringList junk = {QString(), QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("ab"),
        QStringLiteral("1") + point};

    auto typeKey = [](QWidget* editor, const QString& key) {
        if (key == u"\b")
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (key == u"\r")
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, key, Qt::NoModifier);
    };

    constexpr int kSequences = 2500;
    int steps = 0;
    int wraps = 0;
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        // A fresh start: a mode, values in range or texts that are no number,
        // and the focus outside the fields.
        Form1->ComboBox1->lineEdit()->setFocus(Qt::OtherFocusReason);
        (chance(50) ? Form1->RadioButton1 : Form1->RadioButton2)->setChecked(true);
        for (int f = 0; f < 6; ++f) {
            if (chance(10))
                field(f)->setText(junk[uniform(0, int(junk.size()) - 1)]);
            else
                field(f)->setValue(uniform(chance(30) ? kRules[f].kept - 1 : 0, kRules[f].kept));
        }

        QStringList log; // this sequence's steps, for the failure message
        const int length = uniform(4, 20);
        for (int step = 0; step < length; ++step, ++steps) {
            FieldModel model;
            for (int f = 0; f < 6; ++f)
                model.text[f] = field(f)->text();
            model.focused = focusedField();
            const QStringList before = texts();
            QWidget* const focusBefore = QApplication::focusWidget();
            const int target = chance(85)
                ? uniform(Form1->RadioButton1->isChecked() ? 0 : 3, Form1->RadioButton1->isChecked() ? 2 : 5)
                : uniform(0, 5);
            int stepped = -1; // the field an arrow stepped
            int rowDelta = 0; // and the move of its row, in seconds
            QString action;

            const int kind = uniform(0, 99);
            if (kind < 30) {
                const bool up = chance(60);
                action = QStringLiteral("%1 arrow of field %2").arg(up ? "up" : "down").arg(target + 1);
                if (rowEnabled(target)) {
                    const int v = model.value(target);
                    stepped = target;
                    rowDelta = up ? kRules[target].unit : v > 0 ? -kRules[target].unit : 0;
                    model.write(target, v + (up ? 1 : -1));
                }
                QTest::mouseClick(arrow(target, up), Qt::LeftButton);
                QVERIFY2(QApplication::focusWidget() == focusBefore, qPrintable(action + " took the focus"));
            } else if (kind < 45) {
                action = QStringLiteral("click into field %1").arg(target + 1);
                QTest::mouseClick(field(target)->editor(), Qt::LeftButton);
                QVERIFY2(!rowEnabled(target) || focusedField() == target, qPrintable(action));
            } else if (kind < 52) {
                action = QStringLiteral("focus away");
                Form1->ComboBox1->lineEdit()->setFocus(Qt::MouseFocusReason);
            } else if (kind < 58) {
                action = QStringLiteral("mode switch");
                QTest::mouseClick(chance(50) ? Form1->RadioButton1 : Form1->RadioButton2, Qt::LeftButton);
            } else {
                if (model.focused < 0) {
                    // Keys go where the focus is: into a field first.
                    const int g = Form1->RadioButton1->isChecked() ? uniform(0, 2) : uniform(3, 5);
                    QTest::mouseClick(field(g)->editor(), Qt::LeftButton);
                    QVERIFY2(focusedField() == g, qPrintable(QString::number(g)));
                    model.focused = g;
                    log << QStringLiteral("%1 -> click into field %2").arg(before.join(u'|')).arg(g + 1);
                }
                // Each burst starts from a known cursor: End, or Ctrl+A to
                // type over the whole text.
                QWidget* editor = QApplication::focusWidget();
                const int f = model.focused;
                if (chance(50)) {
                    QTest::keyClick(editor, Qt::Key_End);
                    model.allSelected = false;
                } else {
                    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                    model.allSelected = !model.text[f].isEmpty();
                }
                if (kind < 68) {
                    const bool up = chance(60);
                    action = QStringLiteral("%1 key in field %2").arg(up ? "Up" : "Down").arg(f + 1);
                    const int v = model.value(f);
                    stepped = f;
                    rowDelta = up ? kRules[f].unit : v > 0 ? -kRules[f].unit : 0;
                    model.write(f, v + (up ? 1 : -1));
                    QTest::keyClick(editor, up ? Qt::Key_Up : Qt::Key_Down);
                } else if (kind < 80) {
                    QString pasted;
                    if (chance(50)) {
                        pasted = pieces[uniform(0, int(pieces.size()) - 1)];
                    } else {
                        for (int n = uniform(1, 3); n > 0; --n)
                            pasted += printable[uniform(0, int(printable.size()) - 1)];
                    }
                    action = QStringLiteral("paste \"%1\" into field %2%3")
                                 .arg(pasted)
                                 .arg(f + 1)
                                 .arg(model.allSelected ? " over all" : "");
                    QGuiApplication::clipboard()->setText(pasted);
                    model.insert(pasted);
                    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                } else {
                    QString typed;
                    for (int n = uniform(1, 4); n > 0; --n) {
                        const QString key = keys[uniform(0, int(keys.size()) - 1)];
                        typed += key;
                        if (key == u"\b")
                            model.backspace();
                        else if (!refused.contains(key))
                            model.insert(key);
                        typeKey(editor, key);
                        QVERIFY(field(f)->text().size() <= kMaxLength);
                    }
                    action = QStringLiteral("type \"%1\" into field %2%3")
                                 .arg(QString(typed).replace(u'\b', u'⌫').replace(u'\r', u'⏎'))
                                 .arg(f + 1)
                                 .arg(model.allSelected ? " over all" : "");
                }
            }

            // The focus moved off a field: leaving its rule runs there.
            const int focusedAfter = focusedField();
            if (model.focused >= 0 && focusedAfter != model.focused)
                model.leave(model.focused);
            model.focused = focusedAfter;

            log << QStringLiteral("%1 -> %2").arg(before.join(u'|'), action);
            const QStringList expected = QList<QString>(std::begin(model.text), std::end(model.text));
            const QString where
                = QStringLiteral("seed %1, sequence %2:\n  %3\nexpected %4, got %5")
                      .arg(seed)
                      .arg(sequence)
                      .arg(log.join(QStringLiteral("\n  ")), expected.join(u'|'), texts().join(u'|'));
            QVERIFY2(texts() == expected, qPrintable(where));

            for (int f = 0; f < 6; ++f) {
                const QString text = field(f)->text();
                QVERIFY2(text.size() <= kMaxLength, qPrintable(where));
                const std::optional<int> v = numberIn(text);
                if (!v)
                    continue;
                // A typed minus may stand until the field is left; nothing
                // above the largest value ever stands.
                QVERIFY2(*v <= kRules[f].kept, qPrintable(where));
                QVERIFY2(*v >= 0 || f == focusedAfter, qPrintable(where));
            }

            // Clock arithmetic: a step of one field moves its whole row by
            // that field's weight, carries included, modulo one day.
            if (stepped >= 0) {
                const int row = stepped / 3 * 3;
                auto seconds = [&](const QStringList& t) -> std::optional<int> {
                    int total = 0;
                    for (int f = row; f < row + 3; ++f) {
                        const std::optional<int> v = numberIn(t[f]);
                        if (!v || *v < 0 || *v > kRules[f].kept)
                            return std::nullopt;
                        total += *v * kRules[f].unit;
                    }
                    return total;
                };
                const std::optional<int> from = seconds(before), to = seconds(texts());
                if (from && to) {
                    QVERIFY2((*from + rowDelta + 86400) % 86400 == *to, qPrintable(where));
                    if (rowDelta > 0 && numberIn(texts()[stepped]) < numberIn(before[stepped]))
                        ++wraps;
                }
            }
            QVERIFY2(boxes_->asked.isEmpty(), qPrintable(where + "\n" + boxes_->texts().join(u'\n')));
        }
    }
    qInfo("%d sequences, %d steps, %d wrapping steps checked", kSequences, steps, wraps);
    // Input that never wrapped a field would leave the carries untested.
    QVERIFY(wraps > 0);
}

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    TestSpinRandom test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_spinrandom.moc"
