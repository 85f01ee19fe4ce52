#pragma once
// Lets the windows that create their controls by class name create the owner-drawn button.
#include <QString>
#include <QWidget>
#include <functional>

namespace telvar {

// The class name the button is created by.
inline QString tsrButtonClassName() { return QStringLiteral("TsrButton"); }
// A new button on the parent.
QWidget* createTsrButton(QWidget* parent);

using TsrWidgetCreator = std::function<QWidget*(QWidget* parent)>;
using TsrWidgetRegistrar = std::function<void(const QString& className, const TsrWidgetCreator& create)>;
// Hands the button's creator to a class factory by name (its registration function).
void registerTsrButton(const TsrWidgetRegistrar& registrar);

} // namespace telvar
