#include "info/Help.h"

#include "platform/desktop/Files.h"
#include "platform/desktop/Shell.h"
#include "platform/toolkit/MessageBox.h"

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
