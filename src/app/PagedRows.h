#pragma once
// The rows of a long list held as the register's keys: a row is read from the register with
// the rows around it (a page) when it is first shown, so that a list of a hundred thousand
// rows opens at once and only what is scrolled to is ever read.

#include "app/ListSort.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <algorithm>
#include <vector>

template <typename Row> class PagedRows {
public:
    // Adds the rows of these keys to rows; a key no longer in the register is passed over.
    using Loader = bool (*)(const QVector<qint64>& keys, QHash<qint64, Row>& rows, QString* error);

    explicit PagedRows(Loader load)
        : m_load(load)
    {
    }

    int size() const { return int(m_keys.size()); }
    qint64 key(int row) const { return m_keys.at(row); }
    const QVector<qint64>& keys() const { return m_keys; }

    // Replaces the list by these keys; nothing is read yet.
    void reset(QVector<qint64> keys)
    {
        m_keys = std::move(keys);
        m_rows.clear();
        m_failed = false;
    }

    // The row, read with its page when it is not at hand. nullptr when it was deleted meanwhile
    // or the register could not be read; *failed is set only on the first failure, so that
    // a list scrolled over an unreadable file reports it once until it is filled again.
    const Row* at(int row, QString* failed) const
    {
        auto it = m_rows.constFind(m_keys.at(row));
        if (it != m_rows.constEnd() || m_failed)
            return it != m_rows.constEnd() ? &*it : nullptr;
        const int first = row - row % kPageRows;
        QVector<qint64> page;
        for (int r = first; r < std::min(first + kPageRows, size()); ++r)
            if (!m_rows.contains(m_keys.at(r)))
                page.append(m_keys.at(r));
        if (!m_load(page, m_rows, failed)) {
            m_failed = true;
            return nullptr;
        }
        it = m_rows.constFind(m_keys.at(row));
        return it != m_rows.constEnd() ? &*it : nullptr;
    }

    // Reads every row that is not at hand yet; false with *error when the register failed.
    bool readAll(QString* error)
    {
        QVector<qint64> missing;
        for (qint64 key : m_keys)
            if (!m_rows.contains(key))
                missing.append(key);
        return missing.isEmpty() || m_load(missing, m_rows, error);
    }

    // Adds keys at the end, their rows not read yet.
    void appendKeys(const QVector<qint64>& keys) { m_keys.append(keys); }
    void append(qint64 key, const Row& row)
    {
        m_keys.append(key);
        m_rows.insert(key, row);
    }
    void set(int row, const Row& cells) { m_rows.insert(m_keys.at(row), cells); }
    void removeAt(int row) { m_rows.remove(m_keys.takeAt(row)); }
    // Takes the rows of these keys out; keep[i] tells whether row i stayed.
    std::vector<bool> removeKeys(const QSet<qint64>& gone)
    {
        std::vector<bool> kept(size_t(m_keys.size()));
        QVector<qint64> keys;
        for (int r = 0; r < m_keys.size(); ++r) {
            kept[size_t(r)] = !gone.contains(m_keys.at(r));
            if (kept[size_t(r)])
                keys.append(m_keys.at(r));
        }
        m_keys.swap(keys);
        for (qint64 key : gone)
            m_rows.remove(key);
        return kept;
    }
    void reorder(const std::vector<int>& order) { m_keys = ListSort::inOrder(m_keys, order); }

private:
    static constexpr int kPageRows = 64; // a screen or two: the first screen costs no more

    Loader m_load;
    QVector<qint64> m_keys;
    mutable QHash<qint64, Row> m_rows;
    mutable bool m_failed = false;
};
