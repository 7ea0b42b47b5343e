/*
 * Builds the read-card tab from two groups: a card box with read, clear and wipe commands plus a
 * ride-check row, and a usage record list filled from record cards. readCard loads the local
 * settings, reads the card image, decodes it against the register's lookups and the stored records
 * from the loaders given to setRecordLoaders, writes the lines into the text box, and then signals
 * when an owner or property card was read. The image of the last whole read is kept for checkRide.
 * readRecords adds a record card's rides to the list and hands them to keepRides, which stores
 * them in the ride history under an elevator.
 */
#include "app/ReadCardTab.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/ElevatorChoice.h"
#include "app/ListSort.h"
#include "app/MessageBox.h"
#include "app/UsageRecordModel.h"
#include "cards/Clock.h"
#include "db/Settings.h"
#include "issuer/CardTransactions.h"
#include "reading/CardDecoders.h"
#include "reading/UsageRecords.h"
#include "registers/CardLookups.h"
#include "registers/ElevatorRegister.h"
#include "registers/RecordCardReading.h"
#include "registers/RideCheck.h"
#include "registers/RideHistory.h"
#include "registers/Session.h"
#include "registers/SettingCards.h"
#include "registers/UsageRecordExport.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Always item 0 of the record elevator chooser; keepRides reads index 0 as "use the elevator
// remembered for this card".
const QString kRememberedElevator = QStringLiteral("记录卡上次的电梯");
const QString kNotice = QStringLiteral("提示");

} // namespace

ReadCardTab::ReadCardTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("ReadCardTab"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildCardGroup(), 1);
    layout->addWidget(buildRecordGroup(), 1);
}

QWidget* ReadCardTab::buildCardGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("读卡信息"));
    m_content = new QPlainTextEdit(box);
    m_content->setObjectName(QStringLiteral("iccontent"));
    m_content->setReadOnly(true);
    // Kept for the elevator lists; no command of this tab reads it.
    m_elevatorChooser = Controls::chooser(box, QStringLiteral("spSkinComboBox11"), {}, -1);
    m_elevatorChooser->hide();

    auto* buttons = new QVBoxLayout;
    CardCommand::addButtons(buttons, box,
        { { "spSkinButton30", "读取IC卡信息", [this] { readCard(); }, true },
            { "spSkinButton32", "清空内容", [this] { clearContent(); }, false },
            { "spSkinButton13", "数据清除", [this] { wipeCard(); }, true } });
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_content, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(top, 1);
    layout->addWidget(buildRideCheckRow(box));
    return box;
}

// "验卡": an elevator of the register and a moment for the card read last.
QWidget* ReadCardTab::buildRideCheckRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    m_rideElevator = Controls::chooser(row, QStringLiteral("rideElevator"), {}, -1);
    // Starts at the current time and is reset to it after every readCard, so a check defaults to
    // the moment of the read.
    m_rideMoment = new QDateTimeEdit(Clock::now(), row);
    m_rideMoment->setObjectName(QStringLiteral("rideMoment"));
    m_rideMoment->setDisplayFormat(rideMomentFormat());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Controls::label(row, QStringLiteral("验卡电梯：")));
    layout->addWidget(m_rideElevator);
    layout->addWidget(Controls::label(row, QStringLiteral("时间：")));
    layout->addWidget(m_rideMoment);
    layout->addWidget(
        CardCommand::button(row, { "rideCheckButton", "验卡", [this] { checkRide(); }, false }));
    layout->addStretch(1);
    return row;
}

void ReadCardTab::setElevatorNames(const QStringList& names)
{
    ElevatorChoice::fillChooser(m_elevatorChooser, names, false);
    ElevatorChoice::fillChooser(m_rideElevator, names, false);
    // The list is rebuilt with kRememberedElevator first, so index 0 keeps its meaning after each
    // refill.
    m_recordElevator->clear();
    m_recordElevator->addItem(kRememberedElevator);
    m_recordElevator->addItems(names);
}

void ReadCardTab::setRecordLoaders(OwnerLoader owner, PropertyCardLoader propertyCard)
{
    m_loadOwner = std::move(owner);
    m_loadPropertyCard = std::move(propertyCard);
}

QWidget* ReadCardTab::buildRecordGroup()
{
    QGroupBox* box = Controls::group(this, QStringLiteral("使用记录"));
    m_recordView = Controls::reportView(box, QStringLiteral("RecordListView"), UsageRecordModel::headers());
    QAbstractItemModel* placeholder = m_recordView->model();
    m_records = new UsageRecordModel(m_recordView);
    m_recordView->setModel(m_records);
    // The view is switched to the record model before its first model is deleted.
    delete placeholder;
    m_recordView->setAllColumnsShowFocus(true);
    Controls::fitDateTimeColumn(m_recordView, UsageRecordModel::Time);
    connect(m_recordView->header(), &QHeaderView::sectionClicked, this, &ReadCardTab::sortRecords);

    auto* buttons = new QVBoxLayout;
    CardCommand::addButtons(buttons, box,
        { { "spSkinButton65", "读记录", [this] { readRecords(); }, true },
            { "spSkinButton16", "保存到EXCEL", [this] { saveRecords(); }, false },
            { "spSkinButton18", "清空", [this] { clearRecords(); }, false } });
    buttons->addWidget(Controls::label(box, QStringLiteral("采集电梯：")));
    m_recordElevator = Controls::chooser(box, QStringLiteral("recordElevator"), { kRememberedElevator }, 0);
    buttons->addWidget(m_recordElevator);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(m_recordView, 1);
    layout->addLayout(buttons);
    return box;
}

void ReadCardTab::wipeCard()
{
    CardCommand::run(m_context, this, SettingCards::dataWipe());
}

void ReadCardTab::appendLine(const QString& line)
{
    m_content->appendPlainText(line);
}

void ReadCardTab::setProgress(int value)
{
    if (m_context.progressBar)
        m_context.progressBar->setValue(value);
}

void ReadCardTab::readCard()
{
    LocalSettings settings;
    QString error;
    // Without settings no card access is tried; the database error is shown and nothing changes.
    if (!LoadSettings(settings, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    CardImage image;
    QStringList lines;
    ReadCard(
        settings, image, [this](int value) { setProgress(value); }, &lines, &error);
    for (const QString& line : lines)
        appendLine(line);
    // The result text is appended for every read, failed or not, after the reader's own lines.
    appendLine(ReadResultText(image.result));
    if (!error.isEmpty())
        appendLine(error);
    // Cleared first so a failed read never leaves an earlier card's image for checkRide.
    m_lastImage.reset();
    if (image.result == CardResult::Success)
        m_lastImage = image;
    m_rideMoment->setDateTime(Clock::now());

    QStringList databaseErrors;
    // Errors from the lookups and record loaders are gathered here rather than shown mid-decode.
    const CardReading reading = decode(image, &databaseErrors);
    showReading(reading);
    appendLine(QString());
    setProgress(0);
    for (const QString& e : databaseErrors)
        MessageBox::databaseError(this, e);
    if (!databaseErrors.isEmpty())
        return; // no edit dialog over rows that could not be read

    // The edit dialogs are signalled only when every lookup and load succeeded.
    if (reading.dialog == ReadDialog::Owner)
        emit ownerCardRead();
    else if (reading.dialog == ReadDialog::Property)
        emit propertyCardRead();
}

// The decoders write into the session's current records only when the card is one of theirs;
// those records then start from the stored record of the card's number, not from whatever an
// earlier selection left in them.
CardReading ReadCardTab::decode(const CardImage& image, QStringList* databaseErrors)
{
    const ReadLookups lookups = CardLookups::readLookups(databaseErrors);
    Owner owner;
    PropertyCard propertyCard;
    // The first pass only finds the card's kind and number; the second pass below lays the card's
    // fields over the stored record.
    CardReading reading = decodeCard(image, lookups, owner, propertyCard);
    QString error;
    if (reading.dialog == ReadDialog::Owner) {
        Owner stored;
        // A missing loader or a number not stored starts from an empty Owner; a loader error stays
        // in error for the caller.
        if (!m_loadOwner || !m_loadOwner(owner.number, &stored, &error))
            stored = Owner();
        databaseErrors->clear(); // the second pass asks the same lookups again
        reading = decodeCard(image, lookups, stored, propertyCard);
        m_context.session.currentOwner = stored;
    } else if (reading.dialog == ReadDialog::Property) {
        PropertyCard stored;
        // The number is optional on the decoded card; without it no load is tried and the card
        // starts empty.
        if (!propertyCard.number || !m_loadPropertyCard
            || !m_loadPropertyCard(*propertyCard.number, &stored, &error))
            stored = PropertyCard();
        reading = decodeCard(image, lookups, owner, stored);
        m_context.session.currentPropertyCard = stored;
    }
    // A loader error joins the list, so readCard shows it and opens no dialog.
    if (!error.isEmpty())
        *databaseErrors << error;
    return reading;
}

// The lines in order, each warning box shown once the lines before it are in the box.
void ReadCardTab::showReading(const CardReading& reading)
{
    // The loop runs to lines.size() inclusive so a message placed after the last line still shows:
    // with two lines, afterLine 0 appears before the first line and afterLine 2 after both.
    for (int i = 0; i <= reading.lines.size(); ++i) {
        for (const ReadMessage& message : reading.messages) {
            if (message.afterLine == i)
                MessageBox::information(this, message.caption, message.text);
        }
        if (i < reading.lines.size())
            appendLine(reading.lines.at(i));
    }
}

void ReadCardTab::checkRide()
{
    if (!m_lastImage) {
        MessageBox::information(this, kNotice, QStringLiteral("请先读取IC卡信息！"));
        return;
    }
    const QString name = m_rideElevator->currentText();
    QString error;
    // Only the first row found is used for the check.
    const QVector<ElevatorRegister::Row> rows = ElevatorRegister::search(1, name, &error);
    if (!error.isEmpty()) {
        MessageBox::databaseError(this, error);
        return;
    }
    if (rows.isEmpty()) {
        MessageBox::information(this, kNotice, QStringLiteral("请选择验卡的电梯！"));
        return;
    }
    const QDateTime at = m_rideMoment->dateTime();
    RideCheck check;
    // An elevator row without a number is passed as kNotANumber; any refusal comes back as text in
    // error and is shown as a notice.
    if (!::checkRide(*m_lastImage, rows.first().elevator.number.value_or(kNotANumber), at, check, &error)) {
        MessageBox::information(this, kNotice, error);
        return;
    }
    appendLine(QStringLiteral("验卡：") + name + QLatin1Char(' ') + at.toString(rideMomentFormat()));
    for (const QString& line : rideCheckLines(check))
        appendLine(line);
    appendLine(QString());
}

void ReadCardTab::clearContent()
{
    m_content->clear();
}

void ReadCardTab::readRecords()
{
    LocalSettings settings;
    QString error;
    if (!LoadSettings(settings, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    QByteArray area;
    QStringList lines;
    // Zero-initialised so uid holds a defined value even when the read does not fill it.
    CardUid uid {};
    const int result = ReadRecordCard(
        settings, &area, [this](int value) { setProgress(value); }, &lines, &error, &uid);
    for (const QString& line : lines)
        appendLine(line);
    // A sector failure gets its own message; other failures show the reader's error text, if there
    // is any.
    if (result == CardResult::SectorFailed)
        MessageBox::information(this, kNotice, QStringLiteral("读卡失败"));
    else if (!error.isEmpty())
        MessageBox::information(this, kNotice, error);
    // Only a whole read goes on to parse and store rides.
    if (result != CardResult::Success) {
        setProgress(0);
        return;
    }
    const QVector<UsageRecord> rides = parseRecordArea(area);
    m_records->appendRecords(rides);
    keepRides(rides, uid);
    // Progress shows 100 while the completion box is open, then goes back to 0.
    setProgress(100);
    MessageBox::information(this, kNotice, QStringLiteral("完成"));
    setProgress(0);
}

// The rides join the ride history under the elevator chosen, or the one this card was
// collected from last; what became of them is told in the read-card box.
void ReadCardTab::keepRides(const QVector<UsageRecord>& rides, const CardUid& uid)
{
    const QString uidText = recordCardUidText(uid);
    std::optional<int> elevator;
    QString error;
    // A chosen elevator is looked up by name; item 0 asks the ride history which elevator this
    // card was last collected from.
    if (m_recordElevator->currentIndex() > 0) {
        const auto rows = ElevatorRegister::search(1, m_recordElevator->currentText(), &error);
        if (!rows.isEmpty())
            elevator = rows.first().elevator.number;
    } else {
        RideHistory::rememberedElevator(uidText, &elevator, &error);
    }
    int added = 0;
    // Three outcomes: no elevator and no error means the rides are not stored; a lookup error or a
    // failed keep prints the error; otherwise the added count is printed, for example
    // "记录卡X（电梯5）：新增乘梯记录3条" for 3 new rides. The else branches only dereference elevator once an
    // empty error proves it was found.
    if (!elevator && error.isEmpty())
        appendLine(QStringLiteral("记录卡%1未选择采集电梯，乘梯记录未保存").arg(uidText));
    else if (!error.isEmpty() || !RideHistory::keep(rides, uidText, *elevator, &added, &error))
        appendLine(QStringLiteral("乘梯记录保存失败：") + error);
    else
        appendLine(
            QStringLiteral("记录卡%1（电梯%2）：新增乘梯记录%3条").arg(uidText).arg(*elevator).arg(added));
}

void ReadCardTab::saveRecords()
{
    QString error;
    const QString path = saveUsageRecords(m_records->rows(), ExportFormat::Xlsx, QString(), &error);
    // An empty path means the export failed; error then holds the reason.
    if (path.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("警告"), QStringLiteral("使用记录保存失败!\n") + error);
        return;
    }
    MessageBox::information(this, kNotice, usageRecordsSavedText(path));
}

void ReadCardTab::clearRecords()
{
    // Records are cleared only on an explicit Yes.
    if (MessageBox::question(this, kNotice, QStringLiteral("请确定使用记录已经保存,点击确认清空?"))
        == MessageBox::Yes)
        m_records->clear();
}

void ReadCardTab::sortRecords(int column)
{
    // The sort direction flag lives in the session, so the property tab's header clicks flip it
    // too.
    bool& ascending = m_context.session.sortAscending;
    const bool up = ascending;
    ascending = !ascending;
    m_records->sort(column, up ? Qt::AscendingOrder : Qt::DescendingOrder);
    ListSort::showSortIndicator(m_recordView, column, up);
}
