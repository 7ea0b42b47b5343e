#pragma once
// The dialog "物业卡信息": adds a property card or edits the current one, and can make its card
// after saving.
//
// Another window that has a card number in hand (the read-card tab after reading a property
// card back) opens it for that card with editCard(number, date on the card): the session's
// current property card becomes that card and the dialog shows it in edit mode.

#include "app/TabContext.h"
#include "registers/CardRoad.h"
#include "registers/PropertyRegister.h"

#include <QDialog>
#include <optional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// MakePropertyCard from a window, for the session's current property card: the empty-number
// message, the question for a cancelled card, the card road with the issue record after a good
// write and the result's message.
CardRoadOutcome makePropertyCard(const TabContext& context, QWidget* parent);

class PropertyCardDialog : public QDialog {
    Q_OBJECT

public:
    explicit PropertyCardDialog(const TabContext& context, QWidget* parent = nullptr);

    // Add: a new card with the next free number; Edit: the session's current card.
    void setEditMode(PropertyRegister::SaveMode mode) { m_mode = mode; }
    bool isSaved() const { return m_isSaved; }
    bool isCancelled() const { return m_isCancel; }

    // Runs the dialog in edit mode for the card of this number; true when it saved. The session's
    // current card becomes the register's row of that number, or only the number when no row has
    // it: never the name or department of a card shown before. A card read back passes the
    // valid-until date it carries (null for none) as cardValidUntil, which the dialog then
    // shows instead of the stored one.
    bool editCard(int number, const std::optional<QDate>& cardValidUntil = std::nullopt);

    void prepareToShow();
    void save(); // "保存"
    void saveAndMakeCard(); // "制卡"
    void cancel(); // "取消"

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Stores the card; false (the reason shown, the dialog left open) when it cannot be saved.
    bool saveCard();

    TabContext m_context;
    PropertyRegister::SaveMode m_mode = PropertyRegister::SaveMode::Add;
    bool m_isCancel = false;
    bool m_isSaved = false;
    QLineEdit* m_number = nullptr; // wyicno
    QLineEdit* m_name = nullptr; // wyName
    QLineEdit* m_phone = nullptr; // wyTel
    QLineEdit* m_department = nullptr; // wyAddress
    QGroupBox* m_dateGroup = nullptr; // spSkinGroupBox2
    QLabel* m_dateLabel = nullptr;
    QDateEdit* m_validUntil = nullptr; // spSkinDateEdit1
    QPlainTextEdit* m_remarks = nullptr; // wybzinfo
};
