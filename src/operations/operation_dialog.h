#pragma once

#include "ui/edit_dialog.h"
#include "ui/pick_targets.h"

class OperationFrame;
class QLineEdit;
class TemperatureWindow;

namespace Ui {
class OperationFrame;
}

// What the create and the edit dialog of an operation share: the frame of
// the tank car, charge, order and seal type, filled by the catalog lists
// through the pickers; the temperature window; the preset-mass calculation;
// and the checks before saving. Both work on the operations list's
// connection and close with it; the list hears of a save by `saved`.
class OperationDialog : public ui::EditDialog,
                        public ui::SealTypeReceiver,
                        public ui::WagonReceiver,
                        public ui::ChargeReceiver,
                        public ui::OrderReceiver
{
    Q_OBJECT
public:
    ~OperationDialog() override;

    void receiveSealType(const ui::PickedSealType& sealType) override;
    void receiveWagon(const ui::PickedWagon& wagon) override;
    void receiveCharge(const ui::PickedCharge& charge) override;
    void receiveOrder(const ui::PickedOrder& order) override;

signals:
    // After an accepted or refused save, before the dialog closes.
    void saved();

protected:
    OperationDialog(ui::ListWindow& list, Module1::DialogMode mode, const QString& caption, ui::PickTarget target);
    // Called once the dialog's controls exist.
    void setUpOperationDialog(OperationFrame* frame, QPushButton* save, QPushButton* cancel);

    Ui::OperationFrame& frame() const;
    virtual TemperatureWindow* makeTemperatureWindow(QLineEdit* temperature) = 0;

    // The overload first, then the missing seal number or preset mass, then
    // the track and route entries.
    QString validationMessage() const override;
    QList<ui::TextLimit> textLimits() const override;
    void afterSave() override;
    // A refusal of what the dialog sent unchecked (a row not chosen, a track
    // or route without a number) keeps the input for correcting it.
    bool keepsInputAfterRefusal() const override;
    // The seal numbers looked up among the other operations before saving:
    // a number found there is saved only when the user confirms its reuse.
    bool confirmSave() override;
    // A reuse saved by another dispatcher meanwhile is asked about as well.
    RefusalAnswer answerRefusal(const db::CommandOutcome& outcome) override;

    // The track and route boxes with their items, showing nothing chosen.
    void fillTrackAndRoute();

    // A box's text by the leading-number rule.
    static double number(const QLineEdit* box);
    // The track and route entries, once validation let them through.
    qint16 track() const;
    qint16 route() const;
    // 1 when the box "Активный заказ" is ticked, else 0.
    qint16 activeFlag() const;
    // 1 when the user confirmed the reuse of a seal number for this save.
    qint16 sealReuseConfirmed() const { return m_sealReuseConfirmed ? 1 : 0; }
    // The operation the dialog saves to; 0 for a new one.
    virtual qint32 operationId() const = 0;

private:
    void calculatePresetMass();
    void editTemperature();
    // The question of a reuse whose facts the database gave; true for "Да".
    bool askSealReuse(const QString& facts);

    OperationFrame* m_frame = nullptr;
    bool m_sealReuseConfirmed = false;
};
