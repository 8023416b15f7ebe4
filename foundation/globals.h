#pragma once

class QQmlContext;

// The engine's root context, through which managers made later in QML publish their models.
extern QQmlContext* context_p;
