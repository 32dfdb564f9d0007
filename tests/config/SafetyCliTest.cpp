// "set", "diff" and "archive" of the built command-line program on configuration files.
#include "module/config/ConfigFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

class SafetyCli : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }

    CliRun cli(const QStringList& args) const {
        QProcess p;
        // The archive and the program's files stay in the test's folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        p.setProcessEnvironment(env);
        p.start(KT_CLI_PATH, QStringList{"--settings", dir.filePath("s.ini")} + args);
        CliRun r;
        if (!p.waitForFinished(20000)) return r;
        r.exitCode = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
    QJsonObject controls(const QString& path) const {
        const CliRun r = cli({"show", path, "--product", "74", "--firmware", "88"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object()["controls"].toObject();
    }
    QString freshFile() const {
        const QString path = file("template.dat");
        if (!QFile::exists(path)) {
            EXPECT_EQ(cli({"new", "--product", "74", path}).exitCode, 0);
        }
        return path;
    }
    static QByteArray hash(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1)
                                           : QByteArray();
    }
};

TEST_F(SafetyCli, SetValuesComeBackThroughShowAndFollowTheWindowsRules) {
    const QString in = freshFile(), out = file("site1.dat");
    const QByteArray before = hash(in);
    const CliRun r = cli({"set", in, "Edit2=Kiss Ferenc", "MaskEdit1=+36301234567", "SpinEdit4=45",
                          "ComboBox12=4", "CheckEgyeb1=true", "riasztas2=\"Garázs nyitva\"",
                          "SMSst1=[true,false,false,false,false,false,false,false]",
                          "APNNAME1=\"web.example\"", "-o", out, "--product", "74", "--firmware", "88"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(hash(in), before) << "the template is never changed";

    const QJsonObject c = controls(out);
    EXPECT_EQ(c["Edit2"].toString(), "Kiss Ferenc");
    EXPECT_EQ(c["MaskEdit1"].toString(), "+36301234567");
    EXPECT_EQ(c["SpinEdit4"].toInt(), 45);
    EXPECT_EQ(c["ComboBox12"].toInt(), 4);
    EXPECT_TRUE(c["CheckEgyeb1"].toBool());
    EXPECT_EQ(c["riasztas2"].toString(), "Garázs nyitva");
    const QJsonArray sms = c["SMSst1"].toArray();
    EXPECT_TRUE(sms[0].toBool());

    // A typed access point name (not one of the list's items) is kept as typed.
    const CliRun d = cli({"diff", in, out, "--product", "74", "--json"});
    QJsonValue apn;
    for (const QJsonValue& v : QJsonDocument::fromJson(d.out).array())
        if (v["name"] == "APNNAME1") apn = v["b"];
    EXPECT_EQ(apn, QJsonValue("web.example")) << d.out.toStdString();

    // A value printed by show goes back unchanged: the file does not change.
    const QString again = file("again.dat");
    ASSERT_EQ(cli({"set", out, "SpinEdit4=45", "Edit2=\"Kiss Ferenc\"", "-o", again, "--product", "74",
                   "--firmware", "88"})
                  .exitCode,
              0);
    EXPECT_EQ(hash(again), hash(out));
}

TEST_F(SafetyCli, BadNamesAndValuesAreRefusedAndNothingIsWritten) {
    const QString in = freshFile();
    struct Case {
        QString assignment;
        QString named; // what the error line must name
    };
    const std::vector<Case> cases{
        {"NoSuchSetting=1", "NoSuchSetting"},
        {"SpinEdit4=500", "SpinEdit4"}, // 3..180
        {"SpinEdit4=abc", "SpinEdit4"},
        {"ComboBox12=9", "ComboBox12"}, // five items
        {"ComboBox12=\"Ismeretlen\"", "ComboBox12"},
        {"CheckEgyeb1=maybe", "CheckEgyeb1"},
        {"SMSst1=[true]", "SMSst1"}, // eight recipients
        {"Edit1=123456", "Edit1"},   // four characters
        {"Label99=x", "Label99"},    // not a setting
        {"eventSmsMask=[1,2]", "eventSmsMask"},
        // what the window refuses by not letting it be typed, chosen or clicked
        {"ComboBox12=-1", "ComboBox12"}, // the selection cannot be taken away
        {"ComboBox11=-1", "ComboBox11"}, // would store 0xFF: forwarding off
        {"ComboBox11=2", "ComboBox11"},  // disabled while "SMS átírányítás" is off
        {"KULCS1=0", "KULCS1"},          // always disabled
        {"SMSst1=[false,true,false,false,false,false,false,false]", "SMSst1"}, // no phone number 2
        {"MaskEdit1=\"+36 30 123\"", "MaskEdit1"},                             // outside the mask
        {"MaskEdit1=\"36+30\"", "MaskEdit1"},
        {"SpinEdit4=1e400", "SpinEdit4"}, // not finite
        {"SpinEdit4=4.5", "SpinEdit4"},
        // what the configuration cannot hold as given
        {"Edit2=\"" + QString(40, 'K') + "\"", "Edit2"}, // the image keeps 32 characters
        {"riasztas5=Gyors", "riasztas5"},                // the access point string overwrites it
        {"VFESZ=31", "VFESZ"},                           // steps of 3 V
        {"CIDbe1=13", "CIDbe1"},                         // three characters
        {"KI1SECMIN=1", "KI1SECMIN"},                    // a display unit, not stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment.toStdString());
        const QString out = file("refused.dat");
        const CliRun r = cli({"set", in, "SpinEdit5=20", c.assignment, "-o", out});
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.named)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    EXPECT_EQ(cli({"set", in, "SpinEdit4=40"}).exitCode, 1); // no -o

    // Stored per product: without the product it is a usage error; a product that stores it as off
    // refuses it.
    const CliRun noProduct = cli({"set", in, "ComboBox16=2", "-o", file("p.dat")});
    EXPECT_EQ(noProduct.exitCode, 1);
    EXPECT_TRUE(noProduct.err.contains("--product")) << noProduct.err.toStdString();
    const CliRun off = cli({"set", in, "CheckBox16=true", "-o", file("p.dat"), "--product", "72"});
    EXPECT_EQ(off.exitCode, 3) << off.err.toStdString();
    EXPECT_TRUE(off.err.contains("CheckBox16")) << off.err.toStdString();
    EXPECT_FALSE(QFile::exists(file("p.dat")));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<int> differingOffsets(const QByteArray& a, const QByteArray& b) {
    QList<int> out;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) out << i;
    return out;
}

TEST_F(SafetyCli, SetChangesExactlyTheBytesOfTheNamedSettings) {
    struct Case {
        int product;        // of the file
        QStringList args;   // assignments and options
        QList<int> changed; // file offsets
    };
    const std::vector<Case> cases{
        // Decoded as the default product, byte 81 (RadioGroup1, CheckBox16) would be cleared.
        {74, {"SpinEdit4=40"}, {78}},
        // Byte 103 holds KT-ROVENS's receive level code, which another product's table would change.
        {73, {"SpinEdit4=40"}, {78}},
        {73, {"ComboBox16=2", "--product", "73", "--firmware", "88"}, {103}},
        {74, {"CheckBox16=false", "--product", "74"}, {81}},
        {74,
         {"Edit2=Kiss", "--product", "74"},
         {1536, 1537, 1538, 1539, 1540, 1024 + 1, 1024 + 2, 1024 + 3, 1024 + 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::number(c.product) + " " + c.args.join(' ')).toStdString());
        const QString in = file(QStringLiteral("in%1.dat").arg(c.product)), out = file("out.dat");
        if (!QFile::exists(in)) {
            ASSERT_EQ(cli({"new", "--product", QString::number(c.product), in}).exitCode, 0);
        }
        const CliRun r = cli(QStringList{"set", in, "-o", out} + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray before = readAll(in), after = readAll(out);
        EXPECT_EQ(after.size(), before.size());
        QList<int> expected = c.changed;
        // Offsets at or past 1024 are in the file's third section when they are image addresses.
        for (int& o : expected)
            if (o >= 1536) o += 768;
        std::sort(expected.begin(), expected.end());
        const QList<int> got = differingOffsets(before, after);
        // Edit2's image field and customer block: only bytes whose values changed are listed.
        for (int o : got)
            EXPECT_TRUE(expected.contains(o)) << "offset " << o;
        EXPECT_FALSE(got.isEmpty());
    }
    const QByteArray rovens = readAll(file("in73.dat"));
    ASSERT_EQ(cli({"set", file("in73.dat"), "ComboBox16=2", "--product", "73", "--firmware", "88", "-o",
                   file("o.dat")})
                  .exitCode,
              0);
    EXPECT_EQ(std::uint8_t(readAll(file("o.dat"))[103]), 180) << "item 2 of KT-ROVENS 8.8";
}

TEST_F(SafetyCli, DiffNeverCallsDifferentFilesEqual) {
    const QString a = freshFile(), b = file("b.dat");
    // Only the Contact ID event table differs: row 1 is taken into use (or out of it).
    QByteArray bytes = readAll(a);
    const int eventTable = 0x344000 + 768;
    bytes[eventTable] = char(std::uint8_t(bytes[eventTable]) == 0xFF ? 1 : 0xFF);
    {
        QFile f(b);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const CliRun plain = cli({"diff", a, b});
    EXPECT_EQ(plain.exitCode, 1) << plain.out.toStdString() << plain.err.toStdString();
    EXPECT_TRUE(plain.out.startsWith("event code table: 1 byte(s) differ from 0x344000"))
        << plain.out.toStdString();
    const CliRun json = cli({"diff", a, b, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonArray list = QJsonDocument::fromJson(json.out).array();
    ASSERT_EQ(list.size(), 1) << json.out.toStdString();
    EXPECT_EQ(list[0]["area"].toString(), "event code table");
    EXPECT_EQ(list[0]["address"].toInt(), 0x344000);
    // Decoded as KT-PARVINUS the row itself is named, and no area is left over.
    const CliRun named = cli({"diff", a, b, "--product", "74"});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_TRUE(named.out.contains("(StringGrid3[1])")) << named.out.toStdString();
    EXPECT_FALSE(named.out.contains("event code table:")) << named.out.toStdString();

    // Trouble is 2, as diff(1) has it: usage, a missing or a bad file.
    EXPECT_EQ(cli({"diff", a}).exitCode, 2);
    EXPECT_EQ(cli({"diff", a, b, "--bogus"}).exitCode, 2);
    EXPECT_EQ(cli({"diff", a, file("missing.dat")}).exitCode, 2);
    {
        QFile shortFile(file("short.dat"));
        ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
        shortFile.write("abc");
    }
    EXPECT_EQ(cli({"diff", a, file("short.dat")}).exitCode, 2);
}

TEST_F(SafetyCli, DiffListsTheThreeChangedSettings) {
    const QString a = freshFile(), b = file("b.dat");
    ASSERT_EQ(cli({"set", a, "SpinEdit4=45", "ComboBox12=4", "riasztas2=Garázs", "-o", b, "--product", "74"})
                  .exitCode,
              0);

    const CliRun same = cli({"diff", a, a, "--product", "74"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_TRUE(same.out.isEmpty());

    const CliRun d = cli({"--lang", "0", "diff", a, b, "--product", "74"});
    EXPECT_EQ(d.exitCode, 1) << d.err.toStdString();
    const QStringList lines = QString::fromUtf8(d.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << d.out.toStdString();
    EXPECT_TRUE(lines.contains("Egyéb / Csöngetési idő [mp.] (SpinEdit4): 30 -> 45")) << d.out.toStdString();
    EXPECT_TRUE(lines.contains("Bemenet 2. / SMS szöveg (riasztas2): \"2 bemenet riasztas\" -> \"Garázs\""))
        << d.out.toStdString();
    // Pages and captions speak the run's language; the values stay as the files hold them.
    const CliRun german = cli({"--lang", "2", "diff", a, b, "--product", "74"});
    EXPECT_EQ(german.exitCode, 1);
    EXPECT_TRUE(german.out.contains("Sonstiges / Klingeldauer [s] (SpinEdit4): 30 -> 45\n"))
        << german.out.toStdString();
    EXPECT_TRUE(
        german.out.contains("Eingang 2 / SMS-Text (riasztas2): \"2 bemenet riasztas\" -> \"Garázs\"\n"))
        << german.out.toStdString();

    const CliRun j = cli({"diff", a, b, "--product", "74", "--json"});
    EXPECT_EQ(j.exitCode, 1);
    const QJsonArray list = QJsonDocument::fromJson(j.out).array();
    ASSERT_EQ(list.size(), 3);
    QJsonObject combo;
    for (const QJsonValue& v : list)
        if (v["name"] == "ComboBox12") combo = v.toObject();
    EXPECT_EQ(combo["a"].toInt(), 2);
    EXPECT_EQ(combo["b"].toInt(), 4);
    EXPECT_EQ(combo["page"].toString(), "Egyéb"); // the design caption, whatever the run's language
}

TEST_F(SafetyCli, ArchiveListsEntriesOfOneOrEveryCustomer) {
    const QString root = dir.filePath("data/KT-SETUPER/archive");
    for (const char* f : {"Kiss Ferenc/2026-12-13_14-03-22_KT-PARVINUS_read.dat",
                          "Kiss Ferenc/2026-12-13_15-00-01_KT-PARVINUS_write.dat",
                          "unnamed/2026-12-12_09-00-00_KT-LIN_read.dat", "unnamed/notes.txt"}) {
        const QString path = root + "/" + QString::fromUtf8(f);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const CliRun one = cli({"archive", "Kiss Ferenc"});
    ASSERT_EQ(one.exitCode, 0);
    const QList<QByteArray> lines = one.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(first["customer"].toString(), "Kiss Ferenc");
    EXPECT_EQ(first["date"].toString(), "2026-12-13T14:03:22");
    EXPECT_EQ(first["product"].toString(), "KT-PARVINUS");
    EXPECT_EQ(first["direction"].toString(), "read");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["direction"].toString(), "write");

    const CliRun all = cli({"archive"});
    EXPECT_EQ(all.out.trimmed().split('\n').size(), 3);
    EXPECT_TRUE(cli({"archive", "Nobody"}).out.isEmpty());
}

} // namespace
