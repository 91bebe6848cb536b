#include "Fixtures.h"
#include "actions/MessageAction.h"
#include "actions/RingAction.h"
#include "actions/Unit2.h"

#include <QLabel>
#include <QtTest>

using platform::BoxRequest;

// The rules of the two alarm actions, without the main window.
class TestActionRules : public QObject {
    Q_OBJECT
private slots:
    void messageFromEntry_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        const QString accent = QStringLiteral("е\u0301"); // two code points, one character
        QTest::newRow("empty keeps the default") << QString() << true << TForm2::kDefaultMessage;
        QTest::newRow("one character") << QStringLiteral("x") << true << QStringLiteral("x");
        QTest::newRow("markup is kept as typed")
            << QStringLiteral("<b>x</b>") << true << QStringLiteral("<b>x</b>");
        QTest::newRow("45 characters") << QString(45, u'я') << true << QString(45, u'я');
        QTest::newRow("46 characters") << QString(46, u'я') << false << QString();
        QTest::newRow("45 accented letters of 90 code points")
            << accent.repeated(45) << true << accent.repeated(45);
        QTest::newRow("46 accented letters") << accent.repeated(46) << false << QString();
        QTest::newRow("45 spaces") << QString(45, u' ') << true << QString(45, u' ');
    }
    void messageFromEntry()
    {
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        const std::optional<QString> made = ::messageFromEntry(entered);
        QCOMPARE(made.has_value(), accepted);
        if (accepted)
            QCOMPARE(*made, message);
    }

    void messageTexts()
    {
        QCOMPARE(messagePrompt(), QStringLiteral("Введите сообщение (45 символов)"));
        QCOMPARE(messageTooLongText(), QStringLiteral("Сообщение должно быть короче 45 символов!"));
    }

    void signalFilePath()
    {
        const QString sep = QDir::separator();
        QCOMPARE(SignalFilePath(QStringLiteral("Alarm 1")),
            QStringLiteral("wav") + sep + QStringLiteral("Alarm 1.wav"));
        // The typed name as it stands, with no trimming.
        QCOMPARE(
            SignalFilePath(QStringLiteral(" x ")), QStringLiteral("wav") + sep + QStringLiteral(" x .wav"));
        QCOMPARE(SignalFilePath(QString()), QStringLiteral("wav") + sep + QStringLiteral(".wav"));
    }

    void confirmSoundFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("shipped sound") << QStringLiteral("Alarm 1") << true;
        QTest::newRow("missing sound") << QStringLiteral("Alarm 2") << false;
        QTest::newRow("a folder of the name") << QStringLiteral("folder") << false;
    }
    void confirmSoundFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        RunFolder folder;
        QDir(folder.dir.path()).mkpath(QStringLiteral("wav/folder.wav"));
        BoxScript boxes;
        const QString path = SignalFilePath(name);
        QCOMPARE(::confirmSoundFile(path), found);
        if (found) {
            QVERIFY(boxes.asked.isEmpty());
            return;
        }
        QCOMPARE(boxes.asked.size(), 1);
        const BoxRequest& box = boxes.asked.first();
        QCOMPARE(box.text, QStringLiteral("Не найден файл сигнала - ") + path + QStringLiteral("!"));
        QCOMPARE(box.caption, QStringLiteral("Ошибка"));
        QCOMPARE(box.flags, platform::MB_OK | platform::MB_ICONERROR);
    }

#ifdef Q_OS_UNIX
    // The alarm window shows the message as typed: a picture it names is
    // never loaded, where a FIFO would hold the whole program.
    void messageMarkupNotRead()
    {
        SilentFifo fifo;
        TForm2 window;
        const QString message = QStringLiteral("<img src=\"%1\">").arg(fifo.path);
        const bool opened = fifo.openedDuring([&] {
            window.Label1->setText(message);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.Label1->sizeHint();
        });
        QVERIFY(!opened);
        window.close();
    }
#endif
};

QTEST_MAIN(TestActionRules)
#include "test_actionrules.moc"
