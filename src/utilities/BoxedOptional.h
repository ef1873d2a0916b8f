#pragma once

#include <memory>
#include <optional>
#include <utility>

// An optional value kept out of line: one pointer wide while empty, a deep copy
// when copied, so it stays a plain value. Used for rarely filled fields of
// records held by the thousand, whose copies and moves would otherwise carry
// the whole value's bytes. Reads like std::optional.
template <typename T> class BoxedOptional
{
public:
    BoxedOptional() = default;
    BoxedOptional(std::nullopt_t) {}                                             // NOLINT(google-explicit-constructor)
    BoxedOptional(const T &value) : m_value(std::make_unique<T>(value)) {}       // NOLINT(google-explicit-constructor)
    BoxedOptional(T &&value) : m_value(std::make_unique<T>(std::move(value))) {} // NOLINT
    BoxedOptional(const std::optional<T> &value)                                 // NOLINT(google-explicit-constructor)
    {
        if (value)
            m_value = std::make_unique<T>(*value);
    }
    BoxedOptional(const BoxedOptional &other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr)
    {
    }
    BoxedOptional(BoxedOptional &&) noexcept = default;
    BoxedOptional &operator=(const BoxedOptional &other)
    {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    BoxedOptional &operator=(BoxedOptional &&) noexcept = default;
    BoxedOptional &operator=(std::nullopt_t)
    {
        m_value.reset();
        return *this;
    }

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return *m_value; }
    T &operator*() { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    T *operator->() { return m_value.get(); }
    const T &value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    T value_or(const T &fallback) const { return m_value ? *m_value : fallback; }
    void reset() { m_value.reset(); }
    template <typename... Args> T &emplace(Args &&...args)
    {
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }
    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }
    operator std::optional<T>() const { return toOptional(); } // NOLINT(google-explicit-constructor)

    friend bool operator==(const BoxedOptional &a, const BoxedOptional &b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
    friend bool operator==(const BoxedOptional &a, std::nullopt_t) { return !a.has_value(); }

private:
    std::unique_ptr<T> m_value;
};
