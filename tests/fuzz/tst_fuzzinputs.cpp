// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz/FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <stdexcept>

namespace {

/// A rule a kept input broke, as the replay reports it.
struct RuleBroken : std::runtime_error
{
    explicit RuleBroken(const QString& what) : std::runtime_error(what.toStdString()) { }
};

using Target = void (*)(const std::uint8_t*, std::size_t);

} // namespace

void FuzzTargets::FuzzFailure(const QString& what)
{
    throw RuleBroken(what);
}

Q_DECLARE_METATYPE(Target)

/// Every seed and every input a fuzzer once failed on, through its target: the readers' fixes
/// stay fixed in the normal suite, without a fuzzer.
class TestFuzzInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
};

void TestFuzzInputs::replay_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("path");
    const std::pair<const char*, Target> targets[] = {
        { "profilefile", &FuzzTargets::ProfileFileInput },
        { "datetimetext", &FuzzTargets::DateTimeTextInput },
        { "alarmfiles", &FuzzTargets::AlarmFilesInput },
    };
    const QDir root(QStringLiteral(ZELVANE_FUZZ_INPUTS));
    for (const auto& [name, target] : targets) {
        int inputs = 0;
        for (const char* kept : { "corpus", "regressions" }) {
            const QDir dir(root.filePath(
                QStringLiteral("%1/%2").arg(QLatin1String(name), QLatin1String(kept))));
            for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
                const QString row = QStringLiteral("%1/%2/%3")
                                        .arg(QLatin1String(name), QLatin1String(kept), file);
                QTest::newRow(row.toUtf8().constData()) << target << dir.filePath(file);
                ++inputs;
            }
        }
        // A moved folder must not leave a target without inputs unnoticed.
        QVERIFY2(inputs > 0, name);
    }
}

void TestFuzzInputs::replay()
{
    QFETCH(Target, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    try {
        target(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size()));
    } catch (const RuleBroken& broken) {
        QFAIL(broken.what());
    }
}

QTEST_GUILESS_MAIN(TestFuzzInputs)
#include "tst_fuzzinputs.moc"
