/*
 * Turns a card image read back into the text lines, message boxes and follow-up dialog of the
 * read-card tab, filling owner or property records along the way. decodeCard picks a decoder by
 * the type code in block 0; every decoder reads bytes through blockByte, which never fails on
 * short or garbled blocks. Owner and elevator rows come from the lookup callbacks in ReadLookups,
 * and a missing callback or row only drops the lines that need it.
 */
#include "reading/CardDecoders.h"

#include "cards/DateTimeText.h"
#include "cards/FloorTable.h"
#include "cards/HexText.h"

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// Byte n of a block as two upper-case hex digits (see the header for short blocks and
// characters that are not hex digits).
QString blockByte(const QString& block, int n)
{
    // Starts as "00" so that a missing or non-hex digit reads as 0: for block "1a", byte 0 is "1A"
    // and byte 1 is "00"; "G5" reads "05".
    QString out(2, QLatin1Char('0'));
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = 2 * qsizetype(n) + i;
        if (at < block.size()) {
            const QChar c = block.at(at).toUpper();
            if (isHexDigit(c))
                out[i] = c;
        }
    }
    return out;
}

// Bytes first to last (inclusive) of a block, high byte first.
QString blockBytes(const QString& block, int first, int last)
{
    // Concatenation keeps byte first as the highest: bytes 2 and 3 holding 12 and 34 give "1234".
    QString out;
    for (int n = first; n <= last; ++n)
        out += blockByte(block, n);
    return out;
}

QString decOfByte(const QString& block, int n)
{
    return HexToDecText(blockByte(block, n));
}

// Bytes 0-1 of block 0, low byte first: the community number.
QString communityNumber(const CardImage& card)
{
    // Byte 1 goes before byte 0, so bytes 12 34 give "3412" for HexToDecText.
    return HexToDecText(blockByte(card.blocks[0], 1) + blockByte(card.blocks[0], 0));
}

// One "控制楼层：" line for every byte of a floor bitmap that is not 00.
void appendControlledFloors(const QString& block, int firstByte, QStringList& lines)
{
    // Ten bytes from firstByte, byte i bit b standing for floor 8i + b + 1; an all-zero byte adds
    // no line, so a bitmap with only byte 1 bit 2 set gives the single line with floor 11.
    for (int i = 0; i < 10; ++i) {
        const QString byte = blockByte(block, firstByte + i);
        if (byte == QLatin1String("00"))
            continue;
        const QString bits = HexToBitsLsbFirst(byte);
        QString line = QStringLiteral("控制楼层：");
        for (int bit = 0; bit < 8; ++bit) {
            if (bits.at(bit) == u'1')
                line += QString::number(8 * i + bit + 1) + QStringLiteral("层 ");
        }
        lines << line;
    }
}

// " " + name + "层" for every open floor of an owner card slot, floor k open when the slot's
// floor string sets position k. The names are the elevator's floor table; without a floor
// order every position above the top floor is a basement floor (-1, -2, ...).
QString openFloorsText(const FloorSet& floors, const Elevator& elevator)
{
    const int top = elevator.topFloor;
    // The basement count passed is the positions left above the top floor, never below zero.
    const FloorTable table = BuildFloorTable(qMax(0, FloorTable::Positions - top), top, elevator.floorOrder);
    QString text;
    for (int k = 1; k <= FloorTable::Positions; ++k) {
        const QString& name = table.FloorNames[k - 1];
        // Positions whose table name is "0" are left out even when set.
        if (floors.has(k) && name != QLatin1String("0"))
            text += QLatin1Char(' ') + name + QStringLiteral("层");
    }
    return text;
}

} // namespace

bool CardReading::has(ReadWarning warning) const
{
    for (const ReadMessage& m : messages) {
        if (m.warning == warning)
            return true;
    }
    return false;
}

ReadMessage readMessage(ReadWarning warning, int afterLine)
{
    // OwnerCancelled gets its own caption; every other warning gets the copied-card box.
    if (warning == ReadWarning::OwnerCancelled)
        return ReadMessage { warning, afterLine, QStringLiteral("提示"), QStringLiteral("此信息已注销") };
    return ReadMessage { warning, afterLine, QStringLiteral("电梯IC卡发卡管理系统"),
        QStringLiteral("此用户卡可能已被复制！！！") };
}

QString readResultLine(int cardResult)
{
    switch (cardResult) {
    case 0:
        return QStringLiteral("读卡信息成功！");
    case 1:
        return QStringLiteral("警告：串口号有误,请检查！");
    case 2:
        return QStringLiteral("提示：未检测到IC卡！");
    case 3:
        return QStringLiteral("提示：卡密码校验错误！");
    case 4:
        return QStringLiteral("错误：读卡失败！");
    default:
        return QString();
    }
}

QString cardTypeCode(const CardImage& card)
{
    // Raw characters 9 and 10, not blockByte, so non-hex characters stay as they are and a short
    // block gives a shorter code.
    return card.blocks[0].mid(8, 2).toUpper();
}

std::optional<int> ownerNumberOnCard(const QString& block0, const std::optional<int>& community)
{
    CardImage card;
    // A throwaway image holding only block 0 lets communityNumber be reused.
    card.blocks[0] = block0;
    // Byte 4 is the same two characters cardTypeCode reads, upper-cased by blockByte.
    if (!community || blockByte(block0, 4) != QLatin1String("02")
        || communityNumber(card).toInt() != *community)
        return std::nullopt;
    bool read = true;
    const QString number = HexToDecText(blockBytes(block0, 2, 3), &read);
    // A failed conversion gives none rather than a number.
    return read ? std::optional<int>(number.toInt()) : std::nullopt;
}

QString fixedTypeLine(const QString& typeCode)
{
    static const struct {
        const char* code;
        const char* line;
    } table[] = {
        { "09", "卡型为：功能卡1" },
        { "0A", "卡型为：时间卡" },
        { "0B", "卡型为：功能卡" },
        { "0C", "卡型为：编号锁定卡" },
        { "0D", "卡型为：功能锁定卡" },
        { "0F", "卡型为：物业密码卡" },
        { "10", "卡型为：扇区设置卡" },
        { "11", "卡型为：扇区锁定卡" },
        { "12", "卡型为：开关卡" },
        { "13", "卡型为：出厂设置卡" },
        { "14", "此卡用于读使用记录" },
        { "15", "此卡用于使用记录开关" },
        { "16", "此卡用于清除使用记录" },
    };
    // Exact match; cardTypeCode has already upper-cased the code, and "0E" has no entry.
    for (const auto& entry : table) {
        if (typeCode == QLatin1String(entry.code))
            return QString::fromUtf8(entry.line);
    }
    return QString();
}

CardReading decodeCard(
    const CardImage& card, const ReadLookups& lookups, Owner& owner, PropertyCard& property)
{
    CardReading reading;
    reading.typeCode = cardTypeCode(card);
    const QString& code = reading.typeCode;
    if (code == QLatin1String("01"))
        showElevatorNumberCard(card, reading);
    else if (code == QLatin1String("02"))
        showOwnerCard(card, lookups, owner, reading);
    else if (code == QLatin1String("03"))
        showPropertyCard(card, property, reading);
    else if (code == QLatin1String("04"))
        showImmediateControlCard(card, reading);
    else if (code == QLatin1String("05"))
        showTimedControlCard(card, reading);
    else if (code == QLatin1String("06") || code == QLatin1String("07"))
        showBlacklistCard(card, reading);
    else if (code == QLatin1String("08"))
        showClearCard(card, reading);
    else if (const QString line = fixedTypeLine(code); !line.isEmpty())
        reading.lines << line;
    // An unmatched code leaves only typeCode set, with no lines and dialog None.
    return reading;
}

void showElevatorNumberCard(const CardImage& card, CardReading& reading)
{
    const QString& b0 = card.blocks[0];
    reading.lines << QStringLiteral("读取的IC卡为：电梯编号卡")
                  << QStringLiteral("小区编号：") + communityNumber(card)
                  << QStringLiteral("电梯编号：") + decOfByte(b0, 5)
                  << QStringLiteral("授权楼层开放时间：") + decOfByte(b0, 6) + QStringLiteral("秒")
                  << QStringLiteral("自动选层按下时间：") + decOfByte(b0, 7) + QStringLiteral("秒")
                  << QStringLiteral("主继电器导通时间：") + decOfByte(b0, 8) + QStringLiteral("秒")
                  << QStringLiteral("访客联动等待时间：") + decOfByte(b0, 9) + QStringLiteral("秒");
}

void showOwnerCard(const CardImage& card, const ReadLookups& lookups, Owner& owner, CardReading& reading)
{
    QStringList& lines = reading.lines;
    const QString& b0 = card.blocks[0];
    lines << QStringLiteral("读取的IC卡为：用户卡") << QStringLiteral("小区编号：") + communityNumber(card);

    bool numberRead = true;
    const QString cardNo = HexToDecText(blockBytes(b0, 2, 3), &numberRead);
    // Set even when the conversion failed; the owner row is then not looked up.
    owner.number = cardNo.toInt();
    lines << QStringLiteral("编号：") + cardNo;

    Owner stored;
    if (numberRead && lookups.owner && lookups.owner(owner.number, &stored)) {
        owner.name = stored.name;
        owner.phone = stored.phone;
        owner.address = stored.address;
        owner.createdDate = stored.createdDate;
        owner.createdTime = stored.createdTime;
        lines << QStringLiteral("姓名：") + stored.name << QStringLiteral("电话：") + stored.phone
              << QStringLiteral("住址：") + stored.address;
        if (!stored.limits.active) {
            lines << QStringLiteral("注销：已注销");
            // afterLine counts the cancel line just appended, so the box comes right after it.
            reading.messages << readMessage(ReadWarning::OwnerCancelled, int(lines.size()));
        } else {
            lines << QStringLiteral("注销：否");
        }
        lines << QStringLiteral("创建日期：") + DateText(stored.createdDate)
              << QStringLiteral("创建时间：") + TimeText(stored.createdTime);
    }

    const QString count = blockBytes(card.blocks[1], 0, 1);
    // "FBFB" marks a card without a use-count limit.
    if (count != QLatin1String("FBFB")) {
        owner.limits.useCount = int(HexToInt(count));
        lines << QStringLiteral("卡中次数：") + QString::number(*owner.limits.useCount);
    } else {
        owner.limits.useCount.reset();
        lines << QStringLiteral("卡中次数：");
    }

    const QString& b3 = card.blocks[3];
    const QString fb = QStringLiteral("FB");
    QString dateText;
    // Any of the three date bytes being FB means no date; validUntil is then left as it was.
    if (blockByte(b3, 2) != fb && blockByte(b3, 1) != fb && blockByte(b3, 0) != fb) {
        // The year is padded to two digits: byte 0x63 gives "2099", shown as no limit.
        const QString year = QStringLiteral("20") + decOfByte(b3, 2).rightJustified(2, QLatin1Char('0'));
        const QString month = decOfByte(b3, 1);
        const QString day = decOfByte(b3, 0);
        // A date the card holds that is no calendar date is shown but not taken.
        owner.limits.validUntil = QDate(year.toInt(), month.toInt(), day.toInt());
        dateText = year == QLatin1String("2099")
            ? QStringLiteral("无限制")
            : year + QStringLiteral("年") + month + QStringLiteral("月") + day + QStringLiteral("日");
    }
    lines << QStringLiteral("有效日期：") + dateText;

    const QString weekByte = blockByte(b3, 3);
    for (int day = 0; day < 7; ++day)
        owner.limits.weekdays[size_t(day)] = (Hex2ToInt(weekByte) >> day) & 1;
    static const char* const dayTexts[7] = { "一 ", "二 ", "三 ", "四 ", "五 ", "六 ", "日 " };
    const QString weekBits = HexToBitsLsbFirst(weekByte);
    QString weekText;
    for (int bit = 0; bit < 7; ++bit) {
        if (weekBits.at(bit) == u'1')
            weekText += QLatin1Char(' ') + QString::fromUtf8(dayTexts[bit]);
    }
    lines << QStringLiteral("星期控制：") + weekText;

    // All four bytes zero means no time window, and the window fields are left as they were.
    if (blockBytes(b3, 4, 7) != QLatin1String("00000000")) {
        // The lines show the card's hours and minutes unpadded ("8:5:00").
        const QString start = decOfByte(b3, 5) + QLatin1Char(':') + decOfByte(b3, 4) + QStringLiteral(":00");
        const QString end = decOfByte(b3, 7) + QLatin1Char(':') + decOfByte(b3, 6) + QStringLiteral(":59");
        owner.limits.timeWindow.start = QTime(Hex2ToInt(blockByte(b3, 5)), Hex2ToInt(blockByte(b3, 4)), 0);
        // Seconds 59 make the end minute inclusive; start uses 0.
        owner.limits.timeWindow.end = QTime(Hex2ToInt(blockByte(b3, 7)), Hex2ToInt(blockByte(b3, 6)), 59);
        lines << QStringLiteral("起始时间：") + start << QStringLiteral("截止时间：") + end;
    }

    // Eight slots: byte 5 + s of block 0 names the elevator and block 4 + s holds its 64-position
    // floor string; FF marks an empty slot left untouched.
    for (int s = 0; s < 8; ++s) {
        const QString slotByte = blockByte(b0, 5 + s);
        if (slotByte == QLatin1String("FF"))
            continue;
        OwnerElevator& slot = owner.elevators[s];
        slot.number = Hex2ToInt(slotByte);
        slot.floors = FloorSet::fromText(HexToBitsMsbFirst(blockBytes(card.blocks[4 + s], 0, 7)));
        Elevator elevator;
        // Number and floors are already set; without the elevator row only the name, basement, top
        // floor and order fields and the lines are skipped.
        if (!lookups.elevator || !lookups.elevator(*slot.number, &elevator))
            continue;
        slot.name = elevator.name;
        slot.basements = elevator.basements;
        slot.topFloor = elevator.topFloor;
        slot.floorOrder = elevator.floorOrder;
        lines << QStringLiteral("电梯名称：") + elevator.name
              << QStringLiteral("电梯编号：") + QString::number(*slot.number)
              << QStringLiteral("可用楼层：") + openFloorsText(slot.floors.value_or(FloorSet()), elevator);
    }

    // blockByte always returns two characters, so at(1) is the low hex digit of block 14 byte 1.
    if (blockByte(card.blocks[14], 1).at(1) == u'1')
        reading.messages << readMessage(ReadWarning::CardCopied, int(lines.size()));
    reading.dialog = ReadDialog::Owner;
}

void showPropertyCard(const CardImage& card, PropertyCard& property, CardReading& reading)
{
    const QString& b0 = card.blocks[0];
    const QString& b3 = card.blocks[3];
    reading.lines << QStringLiteral("读取的IC卡为：物业卡")
                  << QStringLiteral("小区编号：") + communityNumber(card);
    bool ok = false;
    const QString cardNo = HexToDecText(blockBytes(b0, 2, 3), &ok);
    // A failed conversion clears number instead of keeping the old one.
    property.number = ok ? std::optional<int>(cardNo.toInt()) : std::nullopt;
    reading.lines << QStringLiteral("IC卡编号为：") + cardNo;
    // Only bytes 0 and 1 are tested for the no-date mark, unlike the owner card.
    if (blockBytes(b3, 0, 1) != QLatin1String("FBFB")) {
        const QString yy = decOfByte(b3, 2);
        // A one-digit year gets "200" in front: 7 becomes 2007, while 12 becomes 2012.
        const QString year = (yy.size() == 1 ? QStringLiteral("200") : QStringLiteral("20")) + yy;
        const QString date = year + QLatin1Char('-') + decOfByte(b3, 1) + QLatin1Char('-') + decOfByte(b3, 0);
        // A date the card holds that is no calendar date is shown but not taken.
        property.validUntil = ParseDateText(date);
        reading.lines << QStringLiteral("有效期至：") + date;
    }
    reading.dialog = ReadDialog::Property;
}

void showImmediateControlCard(const CardImage& card, CardReading& reading)
{
    reading.lines << QStringLiteral("读取的IC卡为：立即管控卡");
    // Block 0 bytes 6 to 15 hold the floor bitmap.
    appendControlledFloors(card.blocks[0], 6, reading.lines);
}

void showTimedControlCard(const CardImage& card, CardReading& reading)
{
    const QString& b1 = card.blocks[1];
    static const char* const dayTexts[7]
        = { "星期一 ", "星期二 ", "星期三 ", "星期四 ", "星期五 ", "星期六 ", "星期日 " };
    const QString bits = HexToBitsLsbFirst(blockByte(b1, 0));
    QString weekText;
    // Counts down, so the weekday of bit 6 is listed first.
    for (int bit = 6; bit >= 0; --bit) {
        if (bits.at(bit) == u'1')
            weekText += QLatin1Char(' ') + QString::fromUtf8(dayTexts[bit]);
    }
    QStringList& lines = reading.lines;
    lines << QStringLiteral("读取的IC卡为：定时管控卡") << QStringLiteral("星期限制: ") + weekText;
    // Byte 2 is the start hour and byte 1 the minute; bytes 4 and 3 are the end's.
    lines << QStringLiteral("起始时间: ") + decOfByte(b1, 2) + QStringLiteral("时") + decOfByte(b1, 1)
            + QStringLiteral("分");
    lines << QStringLiteral("截止时间: ") + decOfByte(b1, 4) + QStringLiteral("时") + decOfByte(b1, 3)
            + QStringLiteral("分");
    appendControlledFloors(b1, 6, reading.lines);
}

void showBlacklistCard(const CardImage& card, CardReading& reading)
{
    reading.lines << QStringLiteral("读取的IC卡为：黑名单卡");
    // Blocks 1 to 11 each give one line of up to eight two-byte numbers, high byte first, so
    // eleven lines appear even when every slot is FFFF.
    for (int b = 1; b <= 11; ++b) {
        QString line = QStringLiteral("注销卡号: ");
        for (int slot = 0; slot < 8; ++slot) {
            const QString number = blockBytes(card.blocks[b], 2 * slot, 2 * slot + 1);
            if (number != QLatin1String("FFFF"))
                line += QLatin1Char(' ') + HexToDecText(number);
        }
        reading.lines << line;
    }
}

void showClearCard(const CardImage& card, CardReading& reading)
{
    static const char* const items[5] = { "功能项：清除定时开放卡1信息", "功能项：清除定时开放卡2信息",
        "功能项：清除黑名单1信息", "功能项：清除黑名单2信息", "功能项：取消所有楼层开放状态" };
    reading.lines << QStringLiteral("读取的IC卡为：清零卡");
    for (int i = 0; i < 5; ++i) {
        // Block 0 bytes 8 to 12 turn on the five items in order; only "11" counts.
        if (blockByte(card.blocks[0], 8 + i) == QLatin1String("11"))
            reading.lines << QString::fromUtf8(items[i]);
    }
}
