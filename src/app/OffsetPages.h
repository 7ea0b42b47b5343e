#pragma once
// The rows of a long list that the register gives a page at a time by their place in the list's
// order: a page is read when one of its rows is first shown and kept until the list is shown
// anew, so that a list of a million rows never holds more than the pages shown.

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <utility>

template <typename Row> class OffsetPages {
public:
    // Reads count rows from offset on into rows; false with *error.
    using Reader = std::function<bool(int offset, int count, QVector<Row>& rows, QString* error)>;

    explicit OffsetPages(Reader read)
        : m_read(std::move(read))
    {
    }

    // Forgets the pages read and an earlier failure.
    void clear()
    {
        m_pages.clear();
        m_failed = false;
    }

    // The row, read with its page when it is not at hand; nullptr past the end of the list or
    // when the register could not be read. *failed is set only on the first failure, so that a
    // list scrolled over an unreadable file reports it once until it is cleared.
    const Row* at(int row, QString* failed) const
    {
        const int number = row / kPageRows;
        auto it = m_pages.constFind(number);
        if (it == m_pages.constEnd()) {
            if (m_failed)
                return nullptr;
            QVector<Row> rows;
            if (!m_read(number * kPageRows, kPageRows, rows, failed)) {
                m_failed = true;
                return nullptr;
            }
            it = m_pages.insert(number, rows);
        }
        const int at = row % kPageRows;
        return at < it->size() ? &it->at(at) : nullptr;
    }

    // Marks the list unreadable (its count failed); true the first time, when it is to be told.
    bool markFailed() const { return !std::exchange(m_failed, true); }

private:
    static constexpr int kPageRows = 64; // a screen or two: the first screen costs no more

    Reader m_read;
    mutable QHash<int, QVector<Row>> m_pages; // by page number
    mutable bool m_failed = false;
};
