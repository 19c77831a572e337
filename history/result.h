// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// The kind of a failure that no caller tells apart from another: its text is all it has to say.
enum class Plain { Failed };

// Why something the program tried did not come off: what kind of failure it was, for the code that
// decides what comes next, and the text the user reads, which names the system's own reason where
// the system gave one.
template <typename Kind = Plain>
struct Failure
{
    Kind kind;
    QString text;
};

// A failure that is its text alone.
inline Failure<> plainFailure(QString text)
{
    return {Plain::Failed, std::move(text)};
}

// Said out for the compilers that do not yet deduce an aggregate's arguments (clang before 17).
template <typename Kind, typename Text>
Failure(Kind, Text) -> Failure<Kind>;

// What an operation that can fail gives back: its value, or its failure, never both. A part of the
// program whose callers act on what went wrong names the kinds in an enum of its own; elsewhere
// the failure is its text alone, `Result<T>`.
template <typename T, typename Kind = Plain>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<Kind> failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; asked only of a result that is ok().
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    // The failure; asked only of a result that is not ok().
    const Failure<Kind> &failure() const { return std::get<1>(m_state); }
    Kind kind() const { return failure().kind; }
    // The failure's text; the empty text for a result that is ok().
    QString text() const { return ok() ? QString() : failure().text; }

private:
    std::variant<T, Failure<Kind>> m_state;
};

// An operation that gives nothing back when it comes off.
template <typename Kind>
class [[nodiscard]] Result<void, Kind>
{
public:
    Result() = default;
    Result(Failure<Kind> failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }

    const Failure<Kind> &failure() const { return *m_failure; }
    Kind kind() const { return failure().kind; }
    // The failure's text; the empty text for a result that is ok().
    QString text() const { return ok() ? QString() : failure().text; }

private:
    std::optional<Failure<Kind>> m_failure;
};
