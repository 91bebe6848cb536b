#include "platform/Form.h"

#include "platform/Accessible.h"
#include "platform/Controls.h"
#include "platform/Error.h"
#include "platform/Modal.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {
class FormInterface : public QAccessibleWidget {
public:
    explicit FormInterface(Form* form)
        : QAccessibleWidget(form, form->accessibleRole())
    {
    }
};
} // namespace

Form::Form(const QString& caption, QSize clientSize, Buttons buttons, QAccessible::Role role)
    : QWidget(nullptr)
    , role_(role)
{
    provideAccessible<Form, FormInterface>();
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (buttons == Buttons::MinimiseAndClose)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(caption);
    setFont(sansFont(11));
    setClientSize(clientSize);
}

void Form::setClientSize(QSize size)
{
    setFixedSize(size);
}

void Form::showModal()
{
    if (isVisible())
        throw Error(QStringLiteral("Cannot make a visible window modal"));
    execModal(this);
}

void Form::showModeless()
{
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void Form::setVisible(bool visible)
{
    if (visible && isHidden())
        FormShow();
    if (visible && !shownBefore_) {
        shownBefore_ = true;
        const QSize screen = primaryScreenSize();
        const QSize outer = frameGeometry().size();
        move((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
    }
    QWidget::setVisible(visible);
}

QSize primaryScreenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

} // namespace platform
