#include "platform/toolkit/InputBox.h"

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Modal.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    QDialog box;
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    box.setFont(sansFont(11));
    box.setMinimumWidth(300);

    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(&box);
    label->setTextFormat(Qt::PlainText);
    label->setText(prompt);
    layout->addWidget(label);
    auto* field = new QLineEdit(defaultText, &box);
    field->setMaxLength(255);
    field->selectAll();
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&box);
    // The program's own captions, whatever the desktop's language.
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);

    execModal(&box);
    return box.result() == QDialog::Accepted ? field->text() : defaultText;
}

} // namespace platform
