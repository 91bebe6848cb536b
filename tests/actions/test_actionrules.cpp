#include "actions/MessageAction.h"
#include "actions/Unit2.h"
#include "platform/desktop/Seams.h"

#include <QLabel>
#include <QtTest>

// The message rule and the alarm window, without the main window.
class TestActionRules : public QObject {
    Q_OBJECT
private slots:
    void messageFromEntry_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        const QString accent = QStringLiteral("е\u0301"); // two code points, one character
        QTest::newRow("empty keeps the default") << QString() << true << kDefaultMessage;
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

    // The message is one line whatever breaks it holds: each is drawn as a
    // space, as a screen reader reads it.
    void messageOnOneLine_data()
    {
        QTest::addColumn<QChar>("lineBreak");
        QTest::newRow("line feed") << QChar(u'\n');
        QTest::newRow("line separator") << QChar(QChar::LineSeparator);
        QTest::newRow("paragraph separator") << QChar(QChar::ParagraphSeparator);
        QTest::newRow("next line") << QChar(0x85);
    }
    void messageOnOneLine()
    {
        QFETCH(QChar, lineBreak);
        TForm2 window;
        window.Label1->setText(QStringLiteral("Раз ") + lineBreak + QStringLiteral("Два"));
        const QImage broken = window.Label1->grab().toImage();
        QCOMPARE(QAccessible::queryAccessibleInterface(window.Label1)->text(QAccessible::Name),
            QStringLiteral("Раз  Два"));
        window.Label1->setText(QStringLiteral("Раз  Два"));
        QCOMPARE(broken, window.Label1->grab().toImage());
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
