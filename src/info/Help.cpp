#include "info/Help.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <QDir>
#include <QUrl>

void openHelp()
{
    const QString helpFile = QStringLiteral("help.chm");
    if (!platform::fileExists(helpFile)) {
        platform::errorBox(QStringLiteral("Не найден файл справки %1!").arg(helpFile));
        return;
    }
    platform::shellOpen(QUrl::fromLocalFile(QDir::current().absoluteFilePath(helpFile)));
}
