#pragma once

#include <QGroupBox>

#include <memory>

namespace Ui {
class OperationFrame;
}

// The frame " Данные цистерны " that the create and the edit dialog share:
// the tank car, the charge, the preset mass and temperature, the order, the
// track and route, the seal type and numbers, the activity, and the hidden
// identifiers of the chosen rows.
class OperationFrame final : public QGroupBox
{
    Q_OBJECT
public:
    explicit OperationFrame(QWidget* parent = nullptr);
    ~OperationFrame() override;

    Ui::OperationFrame& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::OperationFrame> m_ui;
};
