#pragma once
// The owner and property card change cards and the usage-record cards, beside the accounts.

#include "app/TabContext.h"

#include <QWidget>

struct LocalSettings;
class QCheckBox;
class QDateEdit;
class QLineEdit;

class CardChangePanel : public QWidget {
    Q_OBJECT

public:
    explicit CardChangePanel(const TabContext& context, QWidget* parent = nullptr);

    void showSettings(const LocalSettings& settings);

    void makeOwnerCardChangeCard(); // "用户卡变更"
    void makePropertyCardChangeCard(); // "物业卡变更"
    void makeRecordTransferCard(); // "制作使用记录转存卡"
    void makeRecordClearCard(); // "清除简化使用记录卡"

private:
    QWidget* buildOwnerGroup();
    QWidget* buildPropertyGroup();
    QWidget* buildRecordGroup();

    TabContext m_context;
    QLineEdit* m_oldWord = nullptr; // spSkinEdit14 旧加密字
    QLineEdit* m_newWord = nullptr; // spSkinEdit17 新加密字
    QDateEdit* m_effectDate = nullptr; // spSkinDateEdit1 过渡日期
    QDateEdit* m_lessThanDate = nullptr; // spSkinDateEdit2 日期上限
    QCheckBox* m_ownerUnlimited = nullptr; // spSkinCheckRadioBox2
    QLineEdit* m_adminWord = nullptr; // spSkinEdit18 加密字节
    QCheckBox* m_adminUnlimited = nullptr; // spSkinCheckRadioBox8
    QLineEdit* m_transferNumber = nullptr; // spSkinEdit19
};
