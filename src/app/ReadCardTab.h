#pragma once
// The main tab "读卡信息": read a card into the text box, read a record card into the usage
// record list, wipe a card.

#include "app/TabContext.h"
#include "cards/Records.h"
#include "reading/UsageRecords.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QPlainTextEdit;
class QTreeView;
struct CardReading;
class UsageRecordModel;

class ReadCardTab : public QWidget {
    Q_OBJECT

public:
    // The stored record of an owner or property card number; false when there is none, false
    // with *error on a database error.
    using OwnerLoader = std::function<bool(int number, Owner* owner, QString* error)>;
    using PropertyCardLoader = std::function<bool(int number, PropertyCard* card, QString* error)>;

    explicit ReadCardTab(const TabContext& context, QWidget* parent = nullptr);

    // The hidden elevator chooser, refilled with the elevator list.
    void setElevatorNames(const QStringList& names);
    // An owner or property card read back starts from its stored record, and the fields the
    // card carries are laid over it; without a loader, or for a number not stored, it starts
    // empty. Never from the record of an earlier selection.
    void setRecordLoaders(OwnerLoader owner, PropertyCardLoader propertyCard);

    void readCard(); // 读取IC卡信息
    void checkRide(); // 验卡: the card read last at the chosen elevator and moment
    void clearContent(); // 清空内容
    void wipeCard(); // "数据清除"
    void readRecords(); // 读记录
    void saveRecords(); // 保存到EXCEL
    void clearRecords(); // 清空
    void sortRecords(int column); // a click on a column head of the record list

signals:
    // An owner card was read: the session's current owner holds it; its edit dialog opens in
    // edit mode and the owner list is refreshed afterwards.
    void ownerCardRead();
    // The same for a property card and the session's current property card.
    void propertyCardRead();

private:
    QWidget* buildCardGroup();
    QWidget* buildRecordGroup();
    QWidget* buildRideCheckRow(QWidget* parent);
    void keepRides(const QVector<UsageRecord>& rides, const CardUid& uid);
    void appendLine(const QString& line);
    void showReading(const CardReading& reading);
    CardReading decode(const CardImage& image, QStringList* databaseErrors);
    void setProgress(int value);

    TabContext m_context;
    OwnerLoader m_loadOwner;
    PropertyCardLoader m_loadPropertyCard;
    QPlainTextEdit* m_content = nullptr; // iccontent
    QComboBox* m_elevatorChooser = nullptr; // spSkinComboBox11
    QComboBox* m_rideElevator = nullptr;
    QDateTimeEdit* m_rideMoment = nullptr;
    std::optional<CardImage> m_lastImage; // the card read last, when it was read whole
    QTreeView* m_recordView = nullptr; // RecordListView
    UsageRecordModel* m_records = nullptr;
    // The elevator a record card was collected from; item 0 keeps the one the card had last.
    QComboBox* m_recordElevator = nullptr;
};
