#include "actions/Unit2.h"

#include "actions/MessageAction.h"
#include "pictures/Pictures.h"
#include "platform/toolkit/Accessible.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

TForm2* Form2 = nullptr;

namespace {

// One line, centred and clipped at both edges; "&" marks a mnemonic.
class MessageLabel : public QLabel {
    Q_OBJECT
public:
    MessageLabel(const QString& text, QWidget* parent);

    // The text as drawn: "&" marks the next character and "&&" stands for
    // one "&".
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setClipRect(rect());
        painter.setPen(palette().color(QPalette::WindowText));
        const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        const QString caption = oneLine(text());
        // A wider text overflows on both sides evenly, then is clipped.
        const int wide = std::max(width(), fontMetrics().horizontalAdvance(caption) + 2);
        const QRect line((width() - wide) / 2, 0, wide, height());
        painter.drawText(line, flags, caption);
    }

private:
    // Qt breaks even a single line at line and paragraph separators; in
    // this one-line label every line break is a space.
    static QString oneLine(QString text)
    {
        static const QString breaks = QStringLiteral("\n\r\u0085\u2028\u2029");
        for (QChar& c : text) {
            if (breaks.contains(c))
                c = u' ';
        }
        return text;
    }
};

MessageLabel::MessageLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    // Screen readers read the message as it is shown.
    platform::provideAccessible<MessageLabel,
        platform::TextInterface<MessageLabel, &MessageLabel::shownText>>();
    // The user's text as typed: markup in it is never read, nor anything it
    // names loaded.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString MessageLabel::shownText() const
{
    const QString caption = oneLine(text());
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        shown += caption[i];
    }
    return shown;
}

QLabel* picture(QWidget* parent, const char* name, int left)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(left, 13, 32, 32);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(stopPicture());
    image->setAccessibleName(QStringLiteral("Стоп"));
    return image;
}

} // namespace

TForm2::TForm2()
    : platform::Form(QStringLiteral("Будильник"), QSize(500, 61), platform::Form::Buttons::CloseOnly,
        QAccessible::AlertMessage)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    platform::setBackground(this, QColor(192, 192, 192));

    Label1 = new MessageLabel(kDefaultMessage, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(70, 10, 360, 20);
    Label1->setFont(platform::sansFont(13, true));
    Image1 = picture(this, "Image1", 20);
    Image2 = picture(this, "Image2", 444);
    Button1 = new platform::PushButton(QStringLiteral("Выключить"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(212, 35, 75, 20);
    // The only control that takes the focus: Enter and Space press it.
    Button1->setAutoDefault(true);
    Button1->setDefault(true);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, platform::guarded([this] { Button1Click(); }));
}

void TForm2::FormShow()
{
    platform::setStaysOnTop(this, true);
}

void TForm2::Button1Click()
{
    close();
    emit switchedOff();
}

void TForm2::FormClose()
{
    emit switchedOff();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    platform::runGuarded([this] { FormClose(); });
    event->accept();
}

#include "Unit2.moc"
