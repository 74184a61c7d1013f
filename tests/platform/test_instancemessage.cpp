/*
 * Checks the byte frames that carry a command to another instance and its answer back. A frame is
 * a four-byte kind, a big-endian body length and the body; a request holds a command and a text
 * field, a reply a status number and two text fields. Good messages go through the encoder,
 * CheckFrame and the decoder and must return unchanged. Bad ones are put together by hand with the
 * helpers below, because the encoder refuses to make them.
 */
#include "platform/InstanceMessage.h"

#include <QtEndian>
#include <QtTest>

using namespace orvane;

namespace {

// Four bytes, highest first, whatever the host's byte order: 256 becomes 00 00 01 00.
QByteArray Number(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// The length counts bytes, not characters, and leaves out its own four: Field("new") is 00 00 00
// 03 and three letters, seven bytes in all.
QByteArray Field(const QByteArray &bytes)
{
    return Number(quint32(bytes.size())) + bytes;
}

// The kind must have at least four characters, as exactly four are taken. With the fields "new"
// and "hello" the body is 7 + 9 = 16 bytes and the frame 24. Nothing is checked here, so broken
// bodies can be framed correctly.
QByteArray Frame(const char *kind, const QByteArray &body)
{
    return QByteArray(kind, 4) + Number(quint32(body.size())) + body;
}

} // namespace

class TestInstanceMessage : public QObject
{
    Q_OBJECT
private slots:
    void requestsAndRepliesComeBackWhole_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("no text") << "list" << "";
        QTest::newRow("words and lines") << "new" << "Buy milk\n\tand bread";
        QTest::newRow("beyond Latin-1") << "find" << QString::fromUtf8("Grüße, 日本語 \xF0\x9F\x93\x9D");
        // A whole note of characters that take three bytes each still fits a field.
        QTest::newRow("a full note") << "new" << QString(32767, QChar(0x65E5));
    }

    void requestsAndRepliesComeBackWhole()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        const std::optional<QByteArray> request = EncodeRequest({command, text});
        QVERIFY(request);
        QCOMPARE(CheckFrame(*request, InstanceRequestKind), FrameProgress::Complete);
        const std::optional<InstanceRequest> back = DecodeRequest(*request);
        QVERIFY(back);
        QCOMPARE(back->command, command);
        QCOMPARE(back->text, text);

        // The same row serves the reply, with the long text as output and the command as error.
        // Status 1 is used because a status that was never read could pass for 0.
        const std::optional<QByteArray> reply = EncodeReply({1, text, command});
        QVERIFY(reply);
        const std::optional<InstanceReply> answer = DecodeReply(*reply);
        QVERIFY(answer);
        QCOMPARE(answer->exitStatus, 1);
        QCOMPARE(answer->output, text);
        QCOMPARE(answer->error, command);
    }

    void whatCannotBeSentIsNotEncoded()
    {
        QVERIFY(!EncodeRequest({QString(), QString()}));
        QVERIFY(!EncodeRequest({"rm -rf", QString()}));
        // Capitals are refused along with blanks and punctuation, and 33 letters are too many for
        // a command.
        QVERIFY(!EncodeRequest({"New", QString()}));
        QVERIFY(!EncodeRequest({QString(33, u'a'), QString()}));
        QVERIFY(!EncodeRequest({"new", QString(InstanceFieldLimit + 1, u'a')}));
        // An exit status has to fit 0 to 255, so the nearest value on each side is tried.
        QVERIFY(!EncodeReply({256, QString(), QString()}));
        QVERIFY(!EncodeReply({-1, QString(), QString()}));
        QVERIFY(!EncodeReply({0, QString(InstanceFieldLimit + 1, u'a'), QString()}));
    }

    // Every cut of a frame is only a beginning; whatever breaks a rule is refused whole.
    void aFrameIsReadToItsEndAndNoFurther()
    {
        const QByteArray frame = *EncodeRequest({"new", "hello"});
        for (qsizetype cut = 1; cut < frame.size(); ++cut)
            QCOMPARE(CheckFrame(QByteArrayView(frame).first(cut), InstanceRequestKind), FrameProgress::Incomplete);
        // Decoding wants exactly one frame: a missing last byte and one byte too many both make it
        // fail.
        QVERIFY(!DecodeRequest(frame.first(frame.size() - 1)));
        QVERIFY(!DecodeRequest(frame + "x"));
        QCOMPARE(CheckFrame(frame, InstanceReplyKind), FrameProgress::Refused);
        // Three bytes are enough to refuse a wrong kind, whereas three right ones count as
        // Incomplete in the loop above.
        QCOMPARE(CheckFrame("JPX", InstanceRequestKind), FrameProgress::Refused);
        // The announced length is judged from the header alone. Incomplete here would keep a
        // reader collecting a body that is too large.
        QCOMPARE(CheckFrame(QByteArray("JPQ1") + Number(quint32(InstanceBodyLimit + 1)), InstanceRequestKind),
                 FrameProgress::Refused);
    }

    void badRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("frame");
        const QByteArray command = Field("new");
        const QByteArray text = Field("hello");
        QTest::newRow("a reply sent as a request") << Frame(InstanceReplyKind, Number(0) + command + text);
        QTest::newRow("one field") << Frame(InstanceRequestKind, command);
        QTest::newRow("three fields") << Frame(InstanceRequestKind, command + text + text);
        // The field claims 100 bytes and five follow, while the frame's own length is right; the
        // field lengths need a check of their own.
        QTest::newRow("field longer than the body")
            << Frame(InstanceRequestKind, command + Number(100) + "hello");
        QTest::newRow("field over its limit")
            << Frame(InstanceRequestKind, command + Number(quint32(InstanceFieldLimit + 1)));
        // E9 opens a three-byte sequence in UTF-8, but the field ends right after it.
        QTest::newRow("not UTF-8") << Frame(InstanceRequestKind, command + Field("caf\xE9"));
        // The explicit length 3 keeps the NUL and the "b"; without it the array would end after
        // "a".
        QTest::newRow("a NUL in the text") << Frame(InstanceRequestKind, command + Field(QByteArray("a\0b", 3)));
        // The rule for commands holds on the receiving side too, so a sender that skipped the
        // encoder gets no further.
        QTest::newRow("a command line for a shell") << Frame(InstanceRequestKind, Field("new; rm -rf ~") + text);
        QTest::newRow("a path for a command") << Frame(InstanceRequestKind, Field("/bin/sh") + text);
        QTest::newRow("empty command") << Frame(InstanceRequestKind, Field("") + text);
        // The frame is complete by its length, 0, but has neither of the two fields.
        QTest::newRow("header only") << QByteArray("JPQ1") + Number(0);
    }

    void badRequestsAreRefused()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!DecodeRequest(frame));
    }

    void badRepliesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("status over 255") << Frame(InstanceReplyKind, Number(256) + Field("") + Field(""));
        QTest::newRow("no error field") << Frame(InstanceReplyKind, Number(0) + Field(""));
        // An empty body lacks even the four bytes of the status.
        QTest::newRow("no status") << Frame(InstanceReplyKind, QByteArray());
        QTest::newRow("not UTF-8") << Frame(InstanceReplyKind, Number(0) + Field("\xFF") + Field(""));
    }

    void badRepliesAreRefused()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!DecodeReply(frame));
    }
};

QTEST_GUILESS_MAIN(TestInstanceMessage)
#include "test_instancemessage.moc"
