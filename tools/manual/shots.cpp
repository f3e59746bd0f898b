// The pictures of the operator's manual: the program's own windows on the
// demo rack, as the tour opens them, each saved as the PNG file the manual
// names; the documents as their first page printed by the report program; the
// worked example's figures in example.txt. Run by tools/manual/shots, which
// gives it a display with a window manager and the database.
//   veks-manual-shots FOLDER LOGIN PASSWORD REPORT_PROGRAM

#include "app/program_windows.h"
#include "core/report_print.h"
#include "tour.h"
#include "ui/translation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

class Photographer final : public manual::TourGuide
{
public:
    Photographer(ui::AppContext& context, QDir folder, QString reportProgram)
        : m_context(context)
        , m_folder(std::move(folder))
        , m_reportProgram(std::move(reportProgram))
    {
    }

    void visit(QWidget* window, const QString& picture) override
    {
        take(picture);
        window->raise();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window))
            fail(picture + u" does not show"_s);
        // A message box of its own modality may not become active; it shows all the same.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window, 3000);
        // The window manager draws the frame once the window is mapped and
        // active; Xvfb draws at once, but the frame comes in its own events.
        QTest::qWait(300);
        QScreen* screen = window->screen();
        const QRect frame = window->frameGeometry().intersected(screen->geometry());
        const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (!shot.save(m_folder.filePath(picture + u".png"_s)))
            fail(u"cannot write "_s + picture);
    }

    void printed(const QString& templateName, const QString& picture) override
    {
        take(picture);
        const QString pdf = m_folder.filePath(picture + u".pdf"_s);
        QProcess report;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(core::reportKeyVariable(), core::reportKey(m_context.session.secret()));
        report.setProcessEnvironment(environment);
        report.start(m_reportProgram, { templateName, u"/pdf"_s, pdf });
        if (!report.waitForStarted()) {
            fail(m_reportProgram + u" does not start"_s);
            return;
        }
        if (!report.waitForFinished(60000) || report.exitStatus() != QProcess::NormalExit || report.exitCode() != 0) {
            fail(templateName + u": the report program ended with "_s + QString::number(report.exitCode()) + u' '
                + QString::fromUtf8(report.readAllStandardError() + report.readAllStandardOutput()));
            return;
        }
        // The first page, sharp enough for print.
        if (QProcess::execute(u"pdftoppm"_s,
                { u"-png"_s, u"-r"_s, u"150"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, pdf,
                    m_folder.filePath(picture) })
            != 0)
            fail(u"pdftoppm could not draw "_s + pdf);
        QFile::remove(pdf);
    }

    void example(const QString& name, const QString& value) override { m_example.append(name + u'=' + value); }

    bool writeExample() const
    {
        QFile file(m_folder.filePath(u"example.txt"_s));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write((m_example.join(u'\n') + u'\n').toUtf8());
        return true;
    }

    QString problem() const { return m_problem; }

private:
    void take(const QString& picture)
    {
        if (m_taken.contains(picture))
            fail(u"two pictures named "_s + picture);
        m_taken.insert(picture);
    }

    void fail(const QString& problem)
    {
        if (m_problem.isEmpty())
            m_problem = problem;
    }

    ui::AppContext& m_context;
    QDir m_folder;
    QString m_reportProgram;
    QSet<QString> m_taken;
    QStringList m_example;
    QString m_problem;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        err << "usage: veks-manual-shots FOLDER LOGIN PASSWORD REPORT_PROGRAM\n";
        return 2;
    }
    QCoreApplication::setApplicationName(u"veks"_s);
    ui::installQtTranslation(application);
    QDir folder(arguments.at(1));
    if (!folder.mkpath(u"."_s)) {
        err << "cannot make " << folder.path() << '\n';
        return 1;
    }

    app::Program program(application);
    Photographer photographer(program.context, folder, arguments.at(4));
    const QString stopped = manual::runTour(program.context, photographer, arguments.at(2), arguments.at(3));
    const bool written = photographer.writeExample();
    QApplication::closeAllWindows();
    program.session.end(program.state.DbConnectionString);
    if (!stopped.isEmpty() || !photographer.problem().isEmpty() || !written) {
        err << "veks-manual-shots: " << (stopped.isEmpty() ? photographer.problem() : stopped) << '\n';
        return 1;
    }
    return 0;
}
