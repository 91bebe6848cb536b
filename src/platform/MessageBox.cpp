#include "platform/MessageBox.h"

#include "platform/Modal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

BoxAnswerer g_answerer;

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

int showBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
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
    if (g_answerer)
        return g_answerer({text, caption, flags});
    return showBox(text, caption, flags);
}

void errorBox(const QString& text)
{
    messageBox(text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

void setBoxAnswerer(BoxAnswerer answerer)
{
    g_answerer = std::move(answerer);
}

} // namespace platform
