#pragma once
// The runtime's keyed collection: items counted from 1 in insertion order, optional keys that
// compare in any letter case. Positions and keys are given as CollectionIndex (a number or a
// text). Errors: 457 for a key already there, 9 for a position out of range, 5 for a key that
// is missing.
#include "InvariantText.h"
#include "VbError.h"

#include <QHash>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace telvar {

using CollectionIndex = std::variant<int, QString>;

template <class T>
class Collection {
    struct Node {
        T value;
        QString key;
    };
    using Nodes = std::vector<std::shared_ptr<Node>>;

public:
    int count() const { return static_cast<int>(items_.size()); }

    // Add at the end, or before / after the item at a position or key.
    void add(T item, const QString& key = QString()) { insert(count(), std::move(item), key); }
    void addBefore(T item, const QString& key, const CollectionIndex& before) {
        insert(position(before), std::move(item), key);
    }
    void addAfter(T item, const QString& key, const CollectionIndex& after) {
        insert(position(after) + 1, std::move(item), key);
    }

    T& item(const CollectionIndex& index) { return node(index).value; }
    const T& item(const CollectionIndex& index) const { return node(index).value; }
    T& operator[](const CollectionIndex& index) { return item(index); }
    const T& operator[](const CollectionIndex& index) const { return item(index); }

    bool exists(const QString& key) const { return !key.isEmpty() && byKey_.contains(fold(key)); }
    // The item of a key, or null when none has it: one look-up where exists() and item() take two.
    const T* find(const QString& key) const {
        if (key.isEmpty()) return nullptr;
        const auto it = byKey_.constFind(fold(key));
        return it == byKey_.cend() ? nullptr : &(*it)->value;
    }
    // Key of the item at a position from 1; empty when it has none.
    QString keyAt(int index) const { return node(index).key; }

    void remove(const CollectionIndex& index) {
        const int at = position(index);
        if (!items_[at]->key.isEmpty()) byKey_.remove(fold(items_[at]->key));
        items_.erase(items_.begin() + at);
    }
    void clear() {
        items_.clear();
        byKey_.clear();
    }

    // Iteration over the items in order.
    template <class Inner, class Ref>
    class Iterator {
    public:
        explicit Iterator(Inner it) : it_(it) {}
        Ref operator*() const { return (*it_)->value; }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const Iterator& o) const { return it_ == o.it_; }
        bool operator!=(const Iterator& o) const { return it_ != o.it_; }

    private:
        Inner it_;
    };
    using iterator = Iterator<typename Nodes::iterator, T&>;
    using const_iterator = Iterator<typename Nodes::const_iterator, const T&>;
    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }
    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }

private:
    static QString fold(const QString& key) {
        QString lowered;
        const QString* r = invariant::lowerAscii(key, lowered);
        return r ? *r : key.toCaseFolded();
    }

    [[noreturn]] static void outOfRange() { throw VbError(9, QStringLiteral("Subscript out of range")); }

    Node& node(const CollectionIndex& index) const {
        if (const int* n = std::get_if<int>(&index)) {
            if (*n < 1 || *n > count()) outOfRange();
            return *items_[*n - 1];
        }
        const QString& key = std::get<QString>(index);
        const auto it = key.isEmpty() ? byKey_.cend() : byKey_.constFind(fold(key));
        if (it == byKey_.cend()) throw VbError::invalidProcedureCall();
        return **it;
    }

    // 0-based position of an index (from 1) or a key.
    int position(const CollectionIndex& index) const {
        if (const int* n = std::get_if<int>(&index)) {
            if (*n < 1 || *n > count()) outOfRange();
            return *n - 1;
        }
        const Node* wanted = &node(index);
        for (int i = 0; i < count(); ++i)
            if (items_[i].get() == wanted) return i;
        throw VbError::invalidProcedureCall();
    }

    void insert(int at, T item, const QString& key) {
        if (!key.isEmpty() && byKey_.contains(fold(key)))
            throw VbError(457, QStringLiteral("This key is already associated with an element of this collection"));
        auto n = std::make_shared<Node>(Node{std::move(item), key});
        items_.insert(items_.begin() + at, n);
        if (!key.isEmpty()) byKey_.insert(fold(key), n);
    }

    Nodes items_;
    QHash<QString, std::shared_ptr<Node>> byKey_;
};

} // namespace telvar
