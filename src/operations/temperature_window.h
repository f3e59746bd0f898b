#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QLineEdit;

namespace Ui {
class TemperatureWindow;
}

// A small window for the loading temperature, which the operation dialogs
// do not let the user type: it starts with the dialog's temperature and
// writes the accepted text, exactly as typed, back into it. It belongs to its
// dialog and closes with it, so an accepted value never outlives the dialog.
class TemperatureWindow : public QDialog
{
    Q_OBJECT
public:
    ~TemperatureWindow() override;

protected:
    // `temperature` is the dialog's box; the dialog owns the window.
    TemperatureWindow(QLineEdit* temperature, QWidget* dialog);

private:
    void acceptValue();

    std::unique_ptr<Ui::TemperatureWindow> m_ui;
    QPointer<QLineEdit> m_temperature;
};

// The temperature of the create dialog.
class Form_Temper final : public TemperatureWindow
{
    Q_OBJECT
public:
    Form_Temper(QLineEdit* temperature, QWidget* dialog)
        : TemperatureWindow(temperature, dialog)
    {
    }
};

// The temperature of the edit dialog.
class Form_Temper2 final : public TemperatureWindow
{
    Q_OBJECT
public:
    Form_Temper2(QLineEdit* temperature, QWidget* dialog)
        : TemperatureWindow(temperature, dialog)
    {
    }
};
