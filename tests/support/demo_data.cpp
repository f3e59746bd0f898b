/*
 * Runs psql on the numbered SQL files of the demo folder in name order and stops at the first that
 * fails.
 */
#include "demo_data.h"

#include "test_database.h"

#include <QDir>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

QString loadDemoData(TestDatabase& db)
{
    QDir demo(qEnvironmentVariable("VEKS_SOURCE_DIR") + u"/database/demo"_s);
    const QStringList files = demo.entryList({ u"[0-9]*.sql"_s }, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return u"no demo data in "_s + demo.path();
    for (const QString& file : files) {
        QProcess psql;
        // Each file is one transaction. Without ON_ERROR_STOP psql would go on after a failed
        // statement and still exit with 0, hiding the error from the check below.
        psql.start(u"psql"_s,
            { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"--single-transaction"_s, u"-v"_s,
                u"pw_admin=admin-pw"_s, u"-v"_s, u"pw_operator=operator-pw"_s, u"-v"_s, u"pw_guest=guest-pw"_s, u"-d"_s,
                db.name(), u"-f"_s, demo.filePath(file) });
        if (!psql.waitForFinished(120000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
            return file + u": "_s + QString::fromUtf8(psql.readAllStandardError());
    }
    return {};
}
