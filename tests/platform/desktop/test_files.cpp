/*
 * Checks what counts as an existing file. Each row builds a fresh temporary folder with a "wav"
 * folder of prepared entries, makes one of its folders current, asks platform::fileExists about
 * one path and goes back before comparing. The current folder is shared by the whole process, so
 * the rows depend on that return.
 */
#include "platform/desktop/Files.h"
#include "platform/desktop/SoundFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void fileExists_data();
    void fileExists();
};

void TestFiles::fileExists_data()
{
    QTest::addColumn<QString>("cwd");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << "."
                          << "wav/Alarm 1.wav" << true;
    QTest::newRow("empty file") << "."
                                << "wav/empty.wav" << true;
    QTest::newRow("file, absolute") << "."
                                    << "<root>/wav/Alarm 1.wav" << true;
    QTest::newRow("file, from another folder") << "wav"
                                               << "../wav/Alarm 1.wav" << true;
    // From inside "wav" this path means wav/wav/Alarm 1.wav, which is not there.
    QTest::newRow("relative to the current folder") << "wav"
                                                    << "wav/Alarm 1.wav" << false;
    QTest::newRow("folder named like a file") << "."
                                              << "wav/Alarm 2.wav" << false;
    QTest::newRow("missing") << "."
                             << "wav/Alarm 9.wav" << false;
    QTest::newRow("empty name") << "."
                                << "wav/.wav" << false;
    QTest::newRow("the folder itself") << "."
                                       << "wav" << false;
    QTest::newRow("empty path") << "."
                                << "" << false;
    // The link itself counts as the entry; its target need not exist.
    QTest::newRow("dangling link") << "."
                                   << "wav/gone.wav" << true;
    QTest::newRow("link to a file") << "."
                                    << "wav/link.wav" << true;
    // An ordinary open for reading would wait here for a writer, so the answer has to come without
    // one.
    QTest::newRow("pipe") << "."
                          << "wav/pipe.wav" << true;
}

void TestFiles::fileExists()
{
    QFETCH(QString, cwd);
    QFETCH(QString, path);
    QFETCH(bool, exists);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkdir(QStringLiteral("wav")));
    makeEntries(dir.filePath(QStringLiteral("wav")));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath(cwd)));
    // Rows can't know the temporary folder's name beforehand, so "<root>" stands for it; paths
    // without it pass unchanged.
    const bool found = platform::fileExists(path.replace(QLatin1String("<root>"), root.path()));
    // Done before QCOMPARE, which returns from the function when it fails.
    QDir::setCurrent(previous);
    QCOMPARE(found, exists);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_files.moc"
