#pragma once

#include "app/installation.h"
#include "db/connection.h"
#include "ui/app_context.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class Form_Main;
}

// The main window: the connection lamp, the logged-in user and one button per
// window of the program.
class Form_Main final : public QWidget
{
    Q_OBJECT
public:
    explicit Form_Main(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_Main() override;

    // The start of the program: logs out, takes the start values, reads or
    // creates the settings file and tries the database for the lamp. Started
    // in the user's folder, a new settings file names the installed report
    // folders instead of the start-up defaults.
    bool load(const std::optional<app::ReportFolders>& installed = std::nullopt);

public slots:
    // The user's name and the buttons that the access level opens.
    void applyAccessRights();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openRegistration();
    void logOut();
    void showHelp();
    void applyResizeRule();
    void showLink(bool reachable);

    std::unique_ptr<Ui::Form_Main> m_ui;
    ui::AppContext& m_context;
    db::Connection m_connMain;
};
