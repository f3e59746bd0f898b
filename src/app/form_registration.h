#pragma once

#include "db/connection.h"
#include "ui/app_context.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Form_Registration;
}

// The login dialog. The database checks the login and the password; the
// dialog keeps neither.
class Form_Registration final : public QDialog
{
    Q_OBJECT
public:
    explicit Form_Registration(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_Registration() override;

    // Empties the boxes and opens the dialog's connection; false when the
    // database cannot be reached (the message is shown).
    bool load();

signals:
    // An accepted login changed the session.
    void sessionChanged();

private:
    void logIn();

    std::unique_ptr<Ui::Form_Registration> m_ui;
    ui::AppContext& m_context;
    db::Connection m_connRegistration;
};
