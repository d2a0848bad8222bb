/*
 * Tests the settings store that keeps typed values in a JSON file: what it writes and when, what
 * it reads back, and what it does with files it cannot use. Most tests put bytes or a node at the
 * path, open a Domain on it, change values, and compare the file, its neighbours in the folder and
 * the log lines. A second Domain on the same path shows what really reached the disk, as it shares
 * no memory with the first. The last tests run writers in a child process and kill them.
 */
#include "kvip/platform/JsonFileDefaults.hpp"

#include "PipelineFixture.hpp"
#include "SettingsFileChild.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

namespace kvip {
namespace {

// Makes setValue and storedValue callable from the tests, which need them to pass values of any
// type through one loop.
class Domain : public JsonFileDefaults {
public:
    using JsonFileDefaults::JsonFileDefaults;
    using JsonFileDefaults::setValue;
    using JsonFileDefaults::storedValue;
};

// A file that cannot be opened gives empty bytes, just as an empty file does; tests that care
// about the difference check existence too.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must exist already, so callers make it first. A failed assertion here leaves only
// this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Values equal in type and value; NaN equals NaN.
bool sameValue(const DefaultsValue& a, const DefaultsValue& b) {
    // The variant index is compared first so that a value that changed type fails, such as true
    // read back as the integer 1.
    if (a.index() != b.index()) {
        return false;
    }
    // Plain == would call NaN unequal to itself and -0.0 equal to 0.0; the sign bit tells the two
    // zeros apart.
    if (auto* da = std::get_if<double>(&a)) {
        double db = std::get<double>(b);
        return (std::isnan(*da) && std::isnan(db)) ||
               (*da == db && std::signbit(*da) == std::signbit(db));
    }
    return a == b;
}

// Gives each test an empty temporary folder and a settings path one level below it. The kvip-ai
// folder does not exist at the start: a test that plants a file makes it, otherwise the store does
// on its first write.
class JsonFileDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The list is sorted by name, so settings.json comes before settings.json.corrupt-…, and tests
    // rely on that when they take files[1]. Hidden files are included so that a leftover with a
    // leading dot would show as well.
    QStringList filesInDir() const {
        return QDir(dir.path() + "/kvip-ai").entryList(QDir::Files | QDir::Hidden);
    }

    // A run of failed saves: one line, and the file as it was with nothing left beside it.
    void expectOneFailureLogged(const QByteArray& old) const {
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].starts_with("Kvip AI: kunne ikke gemme indstillingerne i " +
                                             path.toStdString() + ": "))
            << log.lines[0];
        EXPECT_EQ(contents(path), old);
        EXPECT_EQ(filesInDir(), QStringList{"settings.json"});
    }

    // Declared before path, whose initializer asks it for the folder; the folder is deleted when
    // the fixture goes.
    QTemporaryDir dir;
    QString path = dir.path() + "/kvip-ai/settings.json";
    fakes::FakeSystemLog log;
};

TEST_F(JsonFileDefaultsTest, everyTypeSurvivesAReopenExactly) {
    // The values sit where types or precision are easily lost: 1.0 must not return as an integer
    // nor "1" as a number, 5e-324 is the smallest double above zero, and JSON has no literal for
    // NaN or infinity. The bytes are not valid UTF-8 and hold a zero byte, hence the explicit
    // length of 4.
    const std::map<std::string, DefaultsValue> values{
        {"true", true},
        {"false", false},
        {"zero", std::int64_t{0}},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"wholeDouble", 1.0},
        {"tenth", 0.1},
        {"negativeZero", -0.0},
        {"tiny", 5e-324},
        {"huge", 1.7976931348623157e308},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"minusInfinity", -std::numeric_limits<double>::infinity()},
        {"empty", std::string()},
        {"text", std::string("Æblegrød ⌥ \"quoted\"\n\ttab")},
        {"digits", std::string("1")},
        {"actions", Data{R"([{"modifier":"none"},{"modifier":"option","keyCode":46}])"}},
        {"emptyData", Data{}},
        {"bytes", Data{std::string("\xff\x00\x01\xc3", 4)}},
        {"noStrings", std::vector<std::string>{}},
        {"oneString", std::vector<std::string>{"org.gimp.GIMP"}},
        {"strings", std::vector<std::string>{"a", "", "ø"}},
    };
    {
        // The inner block ends the domain's life before the file is opened again; its destructor
        // writes what is pending, so no sync is needed.
        Domain domain(path, log);
        for (const auto& [key, value] : values) {
            domain.setValue(key, value);
        }
    }
    Domain reopened(path, log);
    // The count catches keys that were added or lost, which the loop over the expected values
    // alone would not notice in full.
    EXPECT_EQ(reopened.storedKeys().size(), values.size());
    for (const auto& [key, value] : values) {
        auto read = reopened.storedValue(key);
        ASSERT_TRUE(read) << key;
        EXPECT_TRUE(sameValue(*read, value)) << key;
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(JsonFileDefaultsTest, theFileIsReadableJsonWithTypedValues) {
    {
        Domain domain(path, log);
        domain.setBool("enabled", true);
        domain.setDouble("minDistance", 100);
        domain.setData("actions", Data{R"([{"modifier":"none"}])"});
    }
    // Each value is an object whose single member names the type. That is how 100.0 stays a
    // double, and why data that is readable text can appear as an escaped string.
    auto text = QString::fromUtf8(contents(path));
    EXPECT_TRUE(text.contains(R"("enabled": {)")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("bool": true)")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("double": 100.0)")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("data": "[{\"modifier\":\"none\"}]")")) << text.toStdString();
    EXPECT_TRUE(text.contains('\n'));
}

TEST_F(JsonFileDefaultsTest, missingFileIsAnEmptyDomainAndNothingIsCreatedUntilAWrite) {
    Domain domain(path, log);
    EXPECT_TRUE(domain.storedKeys().empty());
    // Opening and reading must leave the disk untouched: a missing file is the normal first start,
    // so it is not logged either.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(log.lines.empty());
    domain.setBool("enabled", false);
    EXPECT_TRUE(domain.sync());
    EXPECT_TRUE(QFile::exists(path)); // the folder is made on the way
}

TEST_F(JsonFileDefaultsTest, anAssignmentIsOnDiskWhenTheEventLoopTurnEnds) {
    Domain domain(path, log);
    domain.setString("glowHex", "00FF00");
    domain.setInteger("sensitivity", 0);
    // One turn of the event loop performs the deferred write. The first domain is still alive when
    // the second one reads, so the write cannot have come from its destructor, and sync is not
    // called.
    QCoreApplication::processEvents();
    Domain other(path, log);
    EXPECT_EQ(other.stringForKey("glowHex"), "00FF00");
    EXPECT_EQ(other.integerForKey("sensitivity"), 0);
    EXPECT_EQ(other.storedKeys().size(), 2u);
}

TEST_F(JsonFileDefaultsTest, destroyingTheDomainWritesWhatIsPending) {
    {
        Domain domain(path, log);
        domain.setString("glowHex", "123456");
    }
    // The temporary reads the file only after the block above has destroyed the writer.
    EXPECT_EQ(Domain(path, log).stringForKey("glowHex"), "123456");
}

TEST_F(JsonFileDefaultsTest, registeredDefaultsAreReadButNeverWritten) {
    {
        Domain domain(path, log);
        // Registered values answer reads when nothing is stored, but they live in this object
        // only. After reopening without registering them, the key holds nothing.
        domain.registerDefaults({{"enabled", true}, {"timeWindow", 1.2}});
        domain.setBool("glowEnabled", false);
        EXPECT_TRUE(domain.boolForKey("enabled"));
    }
    Domain reopened(path, log);
    EXPECT_EQ(reopened.storedKeys(), std::vector<std::string>{"glowEnabled"});
    EXPECT_FALSE(reopened.holdsAnyValue("enabled"));
}

class JsonFileDefaultsCorrupt : public JsonFileDefaultsTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(JsonFileDefaultsCorrupt, isMovedAsideWithOneLogLineAndReadsAsEmpty) {
    // writeFile does not create folders, and the store has had no reason to make this one yet.
    QDir().mkpath(dir.path() + "/kvip-ai");
    const QByteArray bad(GetParam());
    writeFile(path, bad);

    Domain domain(path, log);
    EXPECT_TRUE(domain.storedKeys().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("Kvip AI: ")) << log.lines[0];

    auto files = filesInDir();
    // Exactly one file means that the bad one was renamed: a copy would have left settings.json
    // beside it.
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].startsWith("settings.json.corrupt-")) << files[0].toStdString();
    // The log line must give the name of the kept file, or the user could not find the old
    // settings.
    EXPECT_TRUE(QString::fromStdString(log.lines[0]).contains(files[0]));
    const QString aside = dir.path() + "/kvip-ai/" + files[0];
    EXPECT_EQ(contents(aside), bad);

    // The next write starts a new file and leaves the kept one alone.
    domain.setBool("enabled", true);
    ASSERT_TRUE(domain.sync());
    EXPECT_EQ(Domain(path, log).boolForKey("enabled"), true);
    EXPECT_EQ(contents(aside), bad);
}

// Each text spoils the document as a whole, so no value is rescued from it: empty or cut-off text,
// a root or "values" of the wrong type, a version that is missing, a string or 2, an unknown
// member at the top, or text after the end.
INSTANTIATE_TEST_SUITE_P(
    Contents, JsonFileDefaultsCorrupt,
    ::testing::Values("", "not json", "[]", R"({"version": 1, "values": {"enabled": {"bool": tru)",
                      R"({"version": 2, "values": {}})", R"({"values": {}})", R"({"version": 1})",
                      R"({"version": 1, "values": [], "extra": 0})",
                      R"({"version": 1, "values": {}, "extra": 0})",
                      R"({"version": "1", "values": {}})",
                      R"({"version": 1, "values": {"enabled": {"bool": true}})",
                      R"({"version": 1, "values": {}} trailing)"));

// Nesting past the depth every JSON reader of the program allows: the file is not read at all
// (a tree of millions of levels would take gigabytes).
std::string nested(int depth, const std::string& inner = "") {
    // Wraps inner in depth arrays: nested(2, "x") gives "[[x]]".
    return std::string(static_cast<std::size_t>(depth), '[') + inner +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST_F(JsonFileDefaultsTest, nestingPastTheLimitMakesTheFileCorrupt) {
    // In the last case the root, "values" and "a" are three levels, and 62 arrays make 65. The
    // next test uses 61 arrays, 64 levels in all, and is read, so the limit lies between them.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"10 MB of [", std::string(10'000'000, '[')},
        {"20 MB of [", std::string(20'000'000, '[')},
        {"one level too deep inside a value",
         R"({"version": 1, "values": {"a": {"stringArray": )" + nested(62) + "}}}"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Removes the file kept in the previous round; otherwise the folder would hold two and the
        // count below would fail.
        QDir(dir.path() + "/kvip-ai").removeRecursively();
        QDir().mkpath(dir.path() + "/kvip-ai");
        writeFile(path, QByteArray::fromStdString(text));
        log.lines.clear();
        Domain domain(path, log);
        EXPECT_TRUE(domain.storedKeys().empty());
        EXPECT_EQ(log.lines.size(), 1u);
        ASSERT_EQ(filesInDir().size(), 1);
        EXPECT_TRUE(filesInDir()[0].startsWith("settings.json.corrupt-"));
    }
}

TEST_F(JsonFileDefaultsTest, nestingWithinTheLimitSpoilsOnlyItsValue) {
    QDir().mkpath(dir.path() + "/kvip-ai");
    // The text parses, but an array of arrays is no list of strings. So only "a" is lost, while
    // "b" after it is still read.
    writeFile(path, QByteArray::fromStdString(R"({"version": 1, "values": {"a": {"stringArray": )" +
                                              nested(61) + R"(}, "b": {"bool": true}}})"));
    Domain domain(path, log);
    EXPECT_FALSE(domain.holdsAnyValue("a"));
    EXPECT_TRUE(domain.boolForKey("b"));
}

// Not a file to read: waiting on it, or reading it whole, would hang start-up or exhaust memory.
enum class Node { fifo, linkToDevZero, directory, hugeFile, linkToHugeFile, linkToNothing };

class JsonFileDefaultsNotAFile : public JsonFileDefaultsTest,
                                 public ::testing::WithParamInterface<Node> {
protected:
    // Puts the node at the settings path and must run before a Domain is made. Its assertions
    // return from this helper alone.
    void make(Node node) {
        QDir().mkpath(dir.path() + "/kvip-ai");
        const auto huge = dir.path() + "/huge";
        switch (node) {
        case Node::fifo:
            // Opening a FIFO for reading in the ordinary way blocks until someone opens it for
            // writing, which nobody does here.
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Node::linkToDevZero:
            ASSERT_TRUE(QFile::link("/dev/zero", path));
            break;
        case Node::directory:
            // The folder inside makes the directory non-empty, and lets sameKind see that the
            // contents moved along with it.
            ASSERT_TRUE(QDir().mkpath(path + "/inside"));
            break;
        case Node::linkToNothing:
            ASSERT_TRUE(QFile::link(nowhere(), path));
            break;
        case Node::hugeFile:
        case Node::linkToHugeFile: {
            // For the link case the large file lies outside kvip-ai, so that the settings folder
            // still holds a single entry.
            QFile file(node == Node::hugeFile ? path : huge);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // One byte past the limit is the smallest size that must be refused.
            ASSERT_TRUE(file.resize(JsonFileDefaults::maxFileBytes + 1)); // sparse
            if (node == Node::linkToHugeFile) {
                ASSERT_TRUE(QFile::link(huge, path));
            }
            break;
        }
        }
    }
    // The kept node is what was at the path, not something read out of it.
    bool sameKind(const QFileInfo& aside, Node node) const {
        // Looks at the node itself, not at what it leads to. A FIFO is recognised by elimination:
        // it exists, but is no file, directory or link.
        switch (node) {
        case Node::fifo:
            return !aside.isFile() && !aside.isDir() && !aside.isSymLink() && aside.exists();
        case Node::linkToDevZero:
            return aside.isSymLink() && aside.symLinkTarget() == "/dev/zero";
        case Node::directory:
            return aside.isDir() && QFileInfo::exists(aside.filePath() + "/inside");
        case Node::hugeFile:
            return aside.isFile() && aside.size() == JsonFileDefaults::maxFileBytes + 1;
        case Node::linkToHugeFile:
            return aside.isSymLink();
        case Node::linkToNothing:
            return aside.isSymLink() && aside.symLinkTarget() == nowhere();
        }
        return false;
    }
    // The folder "elsewhere" is not created in these tests, so the link dangles, and a write that
    // followed it would show up there.
    QString nowhere() const { return dir.path() + "/elsewhere/settings.json"; }
};

TEST_P(JsonFileDefaultsNotAFile, isMovedAsideUnreadWithOneLogLineAndReadsAsEmpty) {
    make(GetParam());
    Domain domain(path, log);
    EXPECT_TRUE(domain.storedKeys().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("Kvip AI: indstillingsfilen ")) << log.lines[0];

    // QDir::System is needed here: without it the list leaves out FIFOs and broken links, and
    // those cases would seem to have vanished. filesInDir lacks the flag and cannot be used.
    const auto files =
        QDir(dir.path() + "/kvip-ai")
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].fileName().startsWith("settings.json.corrupt-"));
    EXPECT_TRUE(sameKind(files[0], GetParam()));
    EXPECT_TRUE(QString::fromStdString(log.lines[0]).contains(files[0].fileName()));

    domain.setBool("enabled", false); // the path is free for a real settings file again
    ASSERT_TRUE(domain.sync());
    EXPECT_TRUE(QFileInfo(path).isFile());
    // A link to a regular file also passes isFile, so the check for a link is needed as well.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(nowhere())); // nothing was made where a link led
    EXPECT_FALSE(Domain(path, log).boolForKey("enabled"));
}

INSTANTIATE_TEST_SUITE_P(Nodes, JsonFileDefaultsNotAFile,
                         ::testing::Values(Node::fifo, Node::linkToDevZero, Node::directory,
                                           Node::hugeFile, Node::linkToHugeFile,
                                           Node::linkToNothing));

// A link to a settings file is read through, but a write replaces the link itself: the file it
// led to (another user's, or one shared by several homes) is never written. So is a link that
// appears at the path while the program runs.
TEST_F(JsonFileDefaultsTest, aWriteReplacesALinkAndNeverWritesThroughIt) {
    QDir().mkpath(dir.path() + "/kvip-ai");
    QDir().mkpath(dir.path() + "/elsewhere");
    const QString target = dir.path() + "/elsewhere/settings.json";
    const QByteArray original = R"({"version": 1, "values": {"glowHex": {"string": "00FF00"}}})";
    writeFile(target, original);
    ASSERT_TRUE(QFile::link(target, path));

    Domain domain(path, log);
    // Reading follows the link, and a link to a good file is neither moved aside nor logged.
    EXPECT_EQ(domain.stringForKey("glowHex"), "00FF00");
    domain.setBool("enabled", false);
    ASSERT_TRUE(domain.sync());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // Comparing the bytes shows that the target was not even rewritten with equal content.
    EXPECT_EQ(contents(target), original);

    const QString planted = dir.path() + "/elsewhere/planted";
    // The path is swapped behind the back of a running domain. The new target does not exist, so a
    // write through the link would create it and be caught below.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(planted, path));
    domain.setBool("enabled", true);
    ASSERT_TRUE(domain.sync());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(planted));
    // This value was never set by the test, only read through the first link; it is here because a
    // write puts out all the domain holds, not just the last change.
    EXPECT_EQ(Domain(path, log).stringForKey("glowHex"), "00FF00");
    EXPECT_TRUE(log.lines.empty());
}

// A write replaces the file by a new one: the permissions the user gave the old file stay.
TEST_F(JsonFileDefaultsTest, aWriteKeepsThePermissionsOfTheFile) {
    Domain domain(path, log);
    domain.setBool("enabled", true);
    ASSERT_TRUE(domain.sync());
    // Narrows the rights to the owner after the first write, so the second one has something to
    // preserve that a newly created file might not have.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    domain.setBool("enabled", false);
    ASSERT_TRUE(domain.sync());
    // Qt reports the rights of the current user beside those of the owner. The user owns this
    // file, so both pairs of flags are expected although only the owner's were set.
    EXPECT_EQ(QFile::permissions(path),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// A value that cannot be read holds nothing; every other value stays.
class JsonFileDefaultsUnreadableValue : public JsonFileDefaultsTest,
                                        public ::testing::WithParamInterface<const char*> {};

TEST_P(JsonFileDefaultsUnreadableValue, readsAsNothingAndTheFileIsKeptBeforeItIsDropped) {
    QDir().mkpath(dir.path() + "/kvip-ai");
    // The bad value stands between two good ones, so the test also shows that reading goes on
    // after it.
    const QByteArray original = QByteArray(R"({"version": 1, "values": {)"
                                           R"("enabled": {"bool": false}, "x": )") +
                                GetParam() + R"(, "glowHex": {"string": "00FF00"}}})";
    writeFile(path, original);

    Domain domain(path, log);
    EXPECT_FALSE(domain.holdsAnyValue("x"));
    ASSERT_TRUE(domain.storedValue("enabled"));
    EXPECT_EQ(*domain.storedValue("enabled"), DefaultsValue(false));
    EXPECT_EQ(domain.stringForKey("glowHex"), "00FF00");
    EXPECT_EQ(filesInDir(), QStringList{"settings.json"}); // nothing happens before a write
    EXPECT_EQ(contents(path), original);

    domain.setInteger("sensitivity", 2);
    // This write is the first that would lose "x", since the new document holds only what could be
    // read. The old file is therefore copied aside before it is replaced.
    ASSERT_TRUE(domain.sync());
    const auto files = filesInDir();
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    ASSERT_TRUE(files[1].startsWith("settings.json.corrupt-")) << files[1].toStdString();
    // Byte for byte the old file, including the value that the store could not understand.
    EXPECT_EQ(contents(dir.path() + "/kvip-ai/" + files[1]), original);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("Kvip AI: ")) << log.lines[0];
    EXPECT_TRUE(QString::fromStdString(log.lines[0]).contains(R"("x")")) << log.lines[0];
    EXPECT_TRUE(QString::fromStdString(log.lines[0]).contains(files[1])) << log.lines[0];

    domain.setInteger("sensitivity", 0); // kept once: later writes leave it alone
    ASSERT_TRUE(domain.sync());
    EXPECT_EQ(filesInDir().size(), 2);
    EXPECT_EQ(log.lines.size(), 1u);
    Domain reopened(path, log);
    // "x" is gone from the rewritten file, while the values on both sides of it and the new one
    // are there.
    EXPECT_EQ(reopened.storedKeys(),
              (std::vector<std::string>{"enabled", "glowHex", "sensitivity"}));
}

// The ways a value can fail: content that does not fit its type name, an unknown type name, none
// or two of them, no object at all, or a number out of range. 9223372036854775808 is one more than
// the largest 64-bit signed integer, and 1e999 is beyond any finite double.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonFileDefaultsUnreadableValue,
    ::testing::Values(R"({"integer": "2"})", R"({"colour": "red"})", R"({"stringArray": ["a", 1]})",
                      R"({"stringArray": ["a", ["b"]]})", R"({"stringArray": "a"})",
                      R"({"bool": 1})", R"({"integer": 1.5})",
                      R"({"integer": 9223372036854775808})", R"({"double": "1.0"})",
                      R"({"double": null})", R"({"dataBase64": "!!"})", R"({"data": 7})",
                      R"({"bool": true, "string": "a"})", R"({})", R"(true)", R"([1, 2])",
                      R"({"string": {"nested": "x"}})", R"({"double": 1e999999})",
                      R"({"integer": -1e400})", R"({"stringArray": ["a", 1e999]})",
                      R"({"integer": 123456789012345678901234567890})"));

// A file may hold any number of them: the log line stays one line of a sane length.
TEST_F(JsonFileDefaultsTest, theLogLineNamesTheFirstTwentyUnreadableKeys) {
    QDir().mkpath(dir.path() + "/kvip-ai");
    // "k100" is readable and must not be named. The unreadable keys are k0 to k99 and the long one
    // added below, 101 in all.
    QByteArray text = R"({"version": 1, "values": {"k100": {"bool": true})";
    for (int i = 0; i < 100; ++i) {
        text += ", \"k" + QByteArray::number(i) + "\": 0";
    }
    text += ", \"a" + QByteArray(100000, 'x') + "\": 0"; // named first, cut short
    writeFile(path, text + "}}");
    Domain domain(path, log);
    domain.setBool("enabled", true);
    ASSERT_TRUE(domain.sync());
    ASSERT_EQ(log.lines.size(), 1u);
    const QString line = QString::fromStdString(log.lines[0]);
    // Twenty keys are named, the long one and 19 of the others, which leaves 101 - 20 = 81 for the
    // "og 81 andre" checked below.
    EXPECT_EQ(line.count(QStringLiteral("\"k")), 19) << log.lines[0];
    // Names are in string order, so "k10" follows "k1". The long key is cut to 100 characters, the
    // "a" and 99 of the x's, before the ellipsis.
    EXPECT_TRUE(line.contains(QStringLiteral("(\"a") + QString(99, 'x') +
                              QStringLiteral("…\", \"k0\", \"k1\", \"k10\"")))
        << log.lines[0];
    EXPECT_TRUE(line.contains(QStringLiteral(", og 81 andre)"))) << log.lines[0];
    EXPECT_LT(line.size(), 2000);
}

TEST_F(JsonFileDefaultsTest, aValueAboutToBeReplacedIsKeptWithTheFileAsItWas) {
    QDir().mkpath(dir.path() + "/kvip-ai");
    // The line breaks and spacing are unlike what the store writes, so a kept copy that had been
    // written out anew would differ from this text.
    const QByteArray original = R"({"version": 1,
  "values": {"actions": {"data": "[{\"modifier\":\"shift\"}]"}}}
)";
    writeFile(path, original);
    Domain domain(path, log);
    ASSERT_TRUE(domain.dataForKey("actions"));
    EXPECT_TRUE(log.lines.empty());

    // Must be called before the new value is set. Unlike the unreadable values above, this one
    // reads well, so the store has no cause of its own to keep it.
    domain.keepBeforeReplacing("actions");
    domain.setData("actions", Data{"[]"});
    ASSERT_TRUE(domain.sync());
    const auto files = filesInDir();
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_EQ(contents(dir.path() + "/kvip-ai/" + files[1]), original);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(log.lines[0]).contains(R"("actions")")) << log.lines[0];

    // Once the file has been rewritten, what is kept is the value as it stands.
    domain.setData("actions", Data{"[{}]"});
    // "[{}]" has not been synced at this point, yet it must be in the kept copy: what counts is
    // the value held now, not the one last written.
    domain.keepBeforeReplacing("actions");
    domain.setData("actions", Data{"[]"});
    ASSERT_TRUE(domain.sync());
    ASSERT_EQ(filesInDir().size(), 3);
    // Index 2 is the newer copy, as the names sort in the order the copies were made.
    const auto second = contents(dir.path() + "/kvip-ai/" + filesInDir()[2]);
    EXPECT_TRUE(second.contains(R"("data": "[{}]")")) << second.toStdString();
}

TEST_F(JsonFileDefaultsTest, twoCorruptFilesInOneSecondAreBothKept) {
    QDir().mkpath(dir.path() + "/kvip-ai");
    writeFile(path, "first");
    // The temporary is gone at the end of the statement. No key is asked for, so opening alone
    // moves the bad file aside, which frees the path for the next one.
    Domain(path, log);
    writeFile(path, "second");
    Domain(path, log);
    // The second copy must get a name of its own even when both fall within the same second; a
    // clash would leave one file.
    EXPECT_EQ(filesInDir().size(), 2);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(JsonFileDefaultsTest, aStrayTemporaryFileFromAnInterruptedWriteIsIgnored) {
    {
        Domain domain(path, log);
        domain.setString("glowHex", "ABCDEF");
    }
    const auto good = contents(path);
    // Half a document would count as corrupt if it were taken for the settings, so the empty log
    // shows that it was not looked at.
    writeFile(path + ".Ab12Cd", good.left(good.size() / 2)); // what a killed writer leaves
    Domain domain(path, log);
    EXPECT_EQ(domain.stringForKey("glowHex"), "ABCDEF");
    EXPECT_TRUE(log.lines.empty());
}

// Makes writes beyond `bytes` fail as a full disk would, for as long as it lives.
class FileSizeLimit {
public:
    // Passing the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with an error instead. Only the soft limit is lowered, so the destructor can
    // raise it again without privileges. The limit holds for the whole process, and the signal
    // stays ignored afterwards.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

TEST_F(JsonFileDefaultsTest, aFailedWriteKeepsTheOldFileAndIsLoggedOncePerRunOfFailures) {
    Domain domain(path, log);
    domain.setString("glowHex", "ABCDEF");
    ASSERT_TRUE(domain.sync());
    const auto old = contents(path);
    // 64 KiB is far above the 4096 bytes allowed below, so the write fails whatever the layout.
    const std::string big(64 * 1024, 'x');
    {
        FileSizeLimit full(4096);
        domain.setString("big", big);
        EXPECT_FALSE(domain.sync());
        // A short value, but the document still contains "big", so this save fails too and belongs
        // to the same run of failures.
        domain.setString("glowHex", "000000");
        EXPECT_FALSE(domain.sync());
        // Lets any write still queued run while the limit holds; it must not add a second log
        // line.
        QCoreApplication::processEvents();
    }
    expectOneFailureLogged(old);
    EXPECT_EQ(domain.stringForKey("glowHex"), "000000"); // the program goes on with the new value

    // Nothing was assigned since the failure, so this succeeds in writing both values only if the
    // failed saves left them pending.
    ASSERT_TRUE(domain.sync()); // room again: everything reaches the file
    Domain reopened(path, log);
    EXPECT_EQ(reopened.stringForKey("big"), big);
    EXPECT_EQ(reopened.stringForKey("glowHex"), "000000");

    {
        FileSizeLimit full(4096);
        domain.setString("big", big + "y");
        EXPECT_FALSE(domain.sync());
    }
    // The successful sync in between ended the first run; without it this failure would have
    // stayed silent.
    EXPECT_EQ(log.lines.size(), 2u); // a new run of failures is logged again
}

// What is written is read back: a document whose indented form would be too large to read
// (here 22 MB) is written compact (6 MB).
TEST_F(JsonFileDefaultsTest, aLargeDocumentIsWrittenCompactAndReadsBack) {
    // An empty string costs three bytes in compact form, two quotes and a comma, so two million
    // take about 6 MB. Indented, each also needs a line break and its leading spaces.
    const std::vector<std::string> strings(2'000'000, "");
    {
        Domain domain(path, log);
        domain.setStringArray("ignoredBundleIDs", strings);
        domain.setBool("enabled", true);
        ASSERT_TRUE(domain.sync());
    }
    EXPECT_LE(QFileInfo(path).size(), JsonFileDefaults::maxFileBytes);
    // The one line break is the final one, which proves the compact layout; the indented form has
    // many.
    EXPECT_EQ(contents(path).count('\n'), 1); // one line, ended
    Domain reopened(path, log);
    EXPECT_EQ(reopened.stringArrayForKey("ignoredBundleIDs"), strings);
    EXPECT_TRUE(reopened.boolForKey("enabled"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(filesInDir(), QStringList{"settings.json"});
}

// A document that would be larger than the reader takes, even compact, is not written: the file
// keeps what it held, and the failure is logged once, as for a full disk. One at the limit
// exactly is written and read.
TEST_F(JsonFileDefaultsTest, aDocumentPastTheReadLimitIsNotWritten) {
    // Measures the compact document for a padding of the given length. Each x takes one byte in
    // JSON, so the size grows by exactly one per character.
    const auto sizeWith = [](std::size_t padding) {
        return settingsDocumentSize({{"padding", std::string(padding, 'x')}},
                                    SettingsLayout::compact, ~std::uint64_t{0});
    };
    // What remains of the limit once the document around an empty padding is paid for. If that
    // took 60 bytes, the padding could be the limit less 60.
    const std::size_t fits = static_cast<std::size_t>(JsonFileDefaults::maxFileBytes) - sizeWith(0);
    ASSERT_EQ(sizeWith(fits), static_cast<std::uint64_t>(JsonFileDefaults::maxFileBytes));

    Domain domain(path, log);
    domain.setString("padding", std::string(fits, 'x'));
    ASSERT_TRUE(domain.sync());
    EXPECT_EQ(QFileInfo(path).size(), JsonFileDefaults::maxFileBytes);
    EXPECT_EQ(Domain(path, log).stringForKey("padding"), std::string(fits, 'x'));
    const QByteArray old = contents(path);

    // One character more makes the document one byte too large, the smallest case that must be
    // refused.
    domain.setString("padding", std::string(fits + 1, 'x'));
    EXPECT_FALSE(domain.sync());
    // Adding a key cannot help while the long padding is held in memory, so this save fails as
    // well, without a second log line.
    domain.setBool("enabled", true);
    EXPECT_FALSE(domain.sync());
    QCoreApplication::processEvents();
    expectOneFailureLogged(old);

    domain.setString("padding", "small again");
    ASSERT_TRUE(domain.sync());
    Domain reopened(path, log);
    EXPECT_EQ(reopened.stringForKey("padding"), "small again");
    // Set while saves were failing, and written along with the small padding as soon as the
    // document fits.
    EXPECT_TRUE(reopened.boolForKey("enabled"));
}

// Runs the test program in a writer mode; returns once it has written `line` `count` times.
class Writer {
public:
    // Starts this same executable and blocks until the child has reported often enough, exited, or
    // been silent for 30 seconds. The checks are EXPECT because gtest's fatal assertions cannot be
    // used in a constructor.
    Writer(const QStringList& arguments, const char* line, int count) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), arguments);
        EXPECT_TRUE(process_.waitForStarted(30000));
        int seen = 0;
        QByteArray buffer;
        while (seen < count && process_.state() == QProcess::Running) {
            // Lines already buffered are taken first; waiting for new data while one is at hand
            // could run into the timeout for nothing.
            if (!process_.canReadLine() && !process_.waitForReadyRead(30000)) {
                break;
            }
            while (process_.canReadLine()) {
                // Adds 1 for a matching line and 0 for any other, so unrelated output of the child
                // does no harm.
                seen += process_.readLine().trimmed() == line;
            }
        }
        EXPECT_GE(seen, count);
    }
    // SIGKILL: nothing of the writer runs after this.
    void kill() {
        process_.kill();
        EXPECT_TRUE(process_.waitForFinished(30000));
        // A crash exit confirms that the signal ended the child; had it finished by itself, the
        // tests below would prove nothing.
        EXPECT_EQ(process_.exitStatus(), QProcess::CrashExit);
    }

private:
    QProcess process_;
};

class JsonFileDefaultsKilled : public JsonFileDefaultsTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(JsonFileDefaultsKilled, loseNothingOnceTheTurnHasEnded) {
    // The child is started with the path and the kind of writer, and the test waits for its
    // "ready" before killing it.
    Writer writer({testing::setAndHangMode, path, GetParam()}, "ready", 1);
    writer.kill();

    Domain domain(path, log);
    // The expected values come from the same function the child's header offers, and the count
    // shows that no others were stored.
    EXPECT_EQ(domain.storedKeys().size(), testing::sampleValues().size());
    for (const auto& [key, value] : testing::sampleValues()) {
        auto read = domain.storedValue(key);
        ASSERT_TRUE(read) << key;
        EXPECT_TRUE(sameValue(*read, value)) << key;
    }
    EXPECT_TRUE(log.lines.empty());
}

// Each name is handed to the child as its last argument, so the same promise is checked for both
// kinds of writer.
INSTANTIATE_TEST_SUITE_P(Writers, JsonFileDefaultsKilled, ::testing::Values("app", "plain"));

TEST_F(JsonFileDefaultsTest, aWriterKilledMidWriteNeverLeavesATornFile) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Waiting for 2 to 6 progress lines moves the kill to a different point in each attempt.
        // The file is not reset, so a later child starts from what the killed one left.
        Writer writer({testing::rewriteForeverMode, path}, "progress", 2 + attempt);
        writer.kill();

        Domain domain(path, log);
        // A torn file would be moved aside and logged when opened, so an empty log means the
        // document was whole.
        ASSERT_TRUE(log.lines.empty()) << log.lines.front();
        auto round = domain.integerForKey("round");
        auto blob = domain.dataForKey("blob");
        ASSERT_TRUE(blob);
        // The round is written just before its blob.
        EXPECT_TRUE(blob->bytes == testing::roundBlob(round) ||
                    blob->bytes == testing::roundBlob(round - 1))
            << "round " << round;
    }
}

} // namespace
} // namespace kvip
