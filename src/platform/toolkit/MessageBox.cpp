#include "platform/toolkit/MessageBox.h"

#include "platform/toolkit/Modal.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextLayout>

namespace platform {

namespace {

BoxAnswerer g_answerer;

// The boxes open now, the innermost last.
QList<BoxRequest> g_open;

// Keeps a box without a cancel answer open on Escape and on its close button.
class NoEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// Room for a box's text that keeps the box and its buttons on the screen. Qt
// widens a box up to half the screen, 500 px at most, before wrapping on its
// own; the rest is for the icon, the buttons, the margins and the title bar.
QSize textBounds()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {300, 300};
    return {std::min(screen->size().width() / 2, 500) - 100, screen->availableSize().height() - 160};
}

// The width a title needs on the title bars of common window managers: in
// their title font, the desktop's sans-serif in bold at up to 11 points
// (mutter's default; openbox's is 8, xfwm4's 9), beside their buttons and
// margins. openbox's default theme takes 108 px for its icon, three buttons
// and its label's edges; xfwm4's default theme about as much; mutter centres
// the title between its close button and an equal margin.
int titleBarWidth(const QString& title)
{
    constexpr int kTitleBarButtons = 120;
    const QFont font(QStringLiteral("Sans"), 11, QFont::Bold);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons;
}

// WORKAROUND(Qt 6.4.2, unreported): QMessageBox widens itself for its title
// by too little for those title bars, which then cut the title. The extra
// width, given as the box shows, leaves the text's lines as they are. Can
// go: once Qt measures a title in the title bar's own font and buttons.
class Box : public QMessageBox {
protected:
    bool event(QEvent* event) override
    {
        // Sized and placed as it is shown, the box keeps its size: Qt would
        // size it again once on the screen, narrower and wider, and that
        // could place it anew where the window manager had not yet said it
        // was.
        if (event->type() == QEvent::LayoutRequest && isVisible())
            return true;
        const bool handled = QMessageBox::event(event);
        if (event->type() != QEvent::Show)
            return handled;
        const int missing = titleBarWidth(windowTitle()) - width();
        if (missing > 0) {
            // Qt has centred the narrower box as it showed it.
            move(x() - missing / 2, y());
            setFixedWidth(width() + missing);
        }
        return handled;
    }
};

int showBox(const QString& text, const QString& caption, int flags)
{
    Box box;
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(fitText(text, box.font(), textBounds()));
    box.setIcon((flags & MB_ICONQUESTION) ? QMessageBox::Question
            : (flags & MB_ICONERROR)      ? QMessageBox::Critical
                                          : QMessageBox::NoIcon);
    if (flags & MB_YESNO) {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        box.setDefaultButton(yes);
        NoEscape filter;
        box.installEventFilter(&filter);
        execModal(&box);
        box.removeEventFilter(&filter);
        return box.clickedButton() == yes ? IDYES : box.clickedButton() == no ? IDNO : 0;
    }
    box.addButton(QMessageBox::Ok);
    execModal(&box);
    return IDOK;
}

} // namespace

int messageBox(const QString& text, const QString& caption, int flags)
{
    const BoxRequest request{text, caption, flags};
    // Events reach the program inside an open box, so a command repeated
    // meanwhile (a panel's menu clicks) would nest copies of it without end.
    if (g_open.contains(request))
        return (flags & MB_YESNO) ? IDNO : IDOK;
    g_open.append(request);
    const auto closed = qScopeGuard([] { g_open.removeLast(); });
    return g_answerer ? g_answerer(request) : showBox(text, caption, flags);
}

void errorBox(const QString& text)
{
    messageBox(text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

QString fitText(const QString& text, const QFont& font, QSize bounds)
{
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetrics metrics(font);
    const qsizetype mostLines = std::max(1, bounds.height() / metrics.lineSpacing());

    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(bounds.width());
        QString shown = laidOut.mid(line.textStart(), line.textLength());
        if (lines.size() + 1 == mostLines && line.textStart() + line.textLength() < laidOut.size()) {
            shown = laidOut.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            lines << metrics.elidedText(shown, Qt::ElideRight, bounds.width());
            break;
        }
        if (shown.endsWith(QChar::LineSeparator))
            shown.chop(1);
        lines << shown;
    }
    layout.endLayout();
    return lines.join(u'\n');
}

void setBoxAnswerer(BoxAnswerer answerer)
{
    g_answerer = std::move(answerer);
}

} // namespace platform
