/*
 * Keeps one process-wide table from class name to a creator function and the base type it was
 * registered for. Every access to the table holds gMutex, while the creator itself runs after the
 * lock is released.
 */
#include "ClassFactory.h"

#include <QHash>
#include <QMutex>

namespace telvar {

namespace {

struct Entry {
    std::type_index base;
    std::function<void*()> create;
};

QMutex gMutex;

// Built on first use, so it is ready even for a registration made during static initialisation.
QHash<QString, Entry>& registry() {
    static QHash<QString, Entry> r;
    return r;
}

// Names match regardless of case and outer spaces: " Abc " and "abc" share one entry.
QString keyOf(const QString& name) { return name.trimmed().toCaseFolded(); }

}  // namespace

void ClassFactory::registerErased(const QString& className, std::type_index base,
                                  std::function<void*()> create) {
    QMutexLocker lock(&gMutex);
    // Registering a name again replaces its earlier entry.
    registry().insert(keyOf(className), Entry{base, std::move(create)});
}

void* ClassFactory::createErased(const QString& className, std::type_index base) {
    std::function<void*()> create;
    {
        QMutexLocker lock(&gMutex);
        const auto it = registry().constFind(keyOf(className));
        if (it == registry().cend())
            throw VbError(429, QStringLiteral("ActiveX component can't create object"), className);
        // The caller gets a bare void*, so the base must match exactly; even a related type is
        // refused.
        if (it->base != base) throw VbError::typeMismatch();
        create = it->create;
    }
    return create();  // outside the lock: a constructor may create further objects by name
}

bool ClassFactory::isRegistered(const QString& className) {
    QMutexLocker lock(&gMutex);
    return registry().contains(keyOf(className));
}

void ClassFactory::unregisterClass(const QString& className) {
    QMutexLocker lock(&gMutex);
    registry().remove(keyOf(className));
}

}  // namespace telvar
