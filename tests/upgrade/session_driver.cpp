// The program's login and one change on its own code (db::registerUser,
// db::Session, db::executeCommand), driven line by line on standard input,
// so that a test can hold a logged-in program across an upgrade of its
// database. It compiles against this version and against older ones alike.
//   session_driver <connection string>
//   login LOGIN PASSWORD  ->  "accepted" or "refused <message>"
//   save CODE             ->  a new seal type: "accepted" or "refused <message>"
#include "db/command.h"
#include "db/connection.h"
#include "db/login.h"
#include "db/session.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: session_driver CONNECTION_STRING\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString connectionString = QString::fromLocal8Bit(argv[1]);
    db::Session session;
    db::Connection connection(session);
    QTextStream in(stdin);
    QTextStream out(stdout);
    if (!connection.open(connectionString)) {
        out << "no connection " << connection.failure() << Qt::endl;
        return 1;
    }
    qint32 userId = 0;
    const auto oneLine = [](QString text) { return text.replace(u'\n', u' '); };
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() == 3 && words[0] == u"login") {
            const db::LoginAnswer answer = db::registerUser(connection, words[1], words[2]);
            if (answer.accepted) {
                session.begin(connection, answer.session);
                userId = answer.userId;
                out << "accepted" << Qt::endl;
            } else {
                out << "refused " << oneLine(answer.message) << Qt::endl;
            }
        } else if (words.size() == 2 && words[0] == u"save") {
            const db::CommandOutcome outcome
                = db::executeCommand(connection, u"Proc_Ins_SEALTYPE"_s, { words[1], u"Пломба"_s, userId });
            if (outcome.kind == db::CommandOutcome::Kind::Accepted)
                out << "accepted" << Qt::endl;
            else
                out << "refused " << oneLine(outcome.message) << Qt::endl;
        } else {
            out << "unknown " << line << Qt::endl;
        }
    }
    session.end(connectionString);
    return 0;
}
