#pragma once

#include <cmath>

// The setter rule shared by the order classes: store only a different value, report the change.
namespace PropertyUpdate {

template <class T>
inline bool update(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

// Amounts never hold NaN or infinity: they would reach documents and defeat the change test.
inline double finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

}

// Defines Class::name(Type) as a setter of m_<prop> that emits <prop>Changed.
#define VLO_DEFINE_SETTER(Class, function, prop, Type)                                             \
    bool Class::function(Type value)                                                               \
    {                                                                                              \
        if (!PropertyUpdate::update(m_##prop, value))                                              \
            return false;                                                                          \
        emit prop##Changed(m_##prop);                                                              \
        return true;                                                                               \
    }

// The same for amounts, which store 0 in place of a non-finite value.
#define VLO_DEFINE_AMOUNT_SETTER(Class, function, prop)                                            \
    bool Class::function(double value)                                                             \
    {                                                                                              \
        if (!PropertyUpdate::update(m_##prop, PropertyUpdate::finite(value)))                      \
            return false;                                                                          \
        emit prop##Changed(m_##prop);                                                              \
        return true;                                                                               \
    }
