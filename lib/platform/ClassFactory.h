#pragma once
// Objects and windows created by class name ("TsrReport356.TsrPrinterCOM", "FRMMAESTRO"), the
// way the program binds its libraries and opens the window a definition names. Names compare in
// any letter case. Each name is registered with the base type its creator returns; asking for it
// with another base type is a type mismatch.
#include "VbError.h"

#include <QString>
#include <functional>
#include <memory>
#include <typeindex>

namespace telvar {

class ClassFactory {
public:
    template <class Base>
    using Creator = std::function<std::unique_ptr<Base>()>;

    // A later registration of the same name replaces the earlier one.
    template <class Base>
    static void registerClass(const QString& className, Creator<Base> creator) {
        registerErased(className, std::type_index(typeid(Base)),
                       [c = std::move(creator)]() -> void* { return c().release(); });
    }

    // Throws VbError 429 "ActiveX component can't create object" for an unknown name and
    // 13 "Type mismatch" when the name was registered with another base type.
    template <class Base>
    static std::unique_ptr<Base> create(const QString& className) {
        return std::unique_ptr<Base>(static_cast<Base*>(createErased(className, std::type_index(typeid(Base)))));
    }

    static bool isRegistered(const QString& className);
    static void unregisterClass(const QString& className);

private:
    static void registerErased(const QString& className, std::type_index base,
                               std::function<void*()> create);
    static void* createErased(const QString& className, std::type_index base);
};

} // namespace telvar
