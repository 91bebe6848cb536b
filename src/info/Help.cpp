#include "app/Unit1.h"
#include "info/Unit3.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Files.h"

#include <QDir>
#include <QUrl>

namespace {
const QString kHelpFile = QStringLiteral("help.chm");
} // namespace

void TForm1::N5Click()
{
    Fabout->showModal();
}

void TForm1::N7Click()
{
    if (!platform::fileExists(kHelpFile)) {
        platform::errorBox(QStringLiteral("Не найден файл справки help.chm!"));
        return;
    }
    platform::shellOpen(QUrl::fromLocalFile(QDir::current().absoluteFilePath(kHelpFile)));
}
