// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief Device framework: the reference-counted callable, its safe pointer and the run-time
/// error they raise.
///
/// The controller hands its scheduler body to GThread as a function<int> made by bind_funcobj0.
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

/// The run-time error of the framework's safe pointer; it owns its message.
class ZqRuntimeError : public std::exception {
  public:
    /// An error with the message p_strMsg.
    explicit ZqRuntimeError(const std::string& p_strMsg) : m_strMsg(p_strMsg) {}
    /// An error with the message p_szMsg (a null pointer gives the empty message).
    explicit ZqRuntimeError(const char* p_szMsg) : m_strMsg(p_szMsg ? p_szMsg : "") {}
    /// The message.
    const char* what() const noexcept override { return m_strMsg.c_str(); }

  private:
    std::string m_strMsg;
};

/// One reference count, shared by every SafePointer that holds the same object.
struct ZqRefCount {
    std::mutex mutex;               ///< guards the count
    const void* pObject = nullptr;  ///< the object this count belongs to
    int nCount = 0;                 ///< the number of holders
    bool bClosed = false;  ///< the object is being destroyed: no new reference may be taken
};

/// Registry of the counts of all objects held by safe pointers, keyed by the object's address.
/// Its operations may be called from any thread.
class ZqRefCountManager {
  public:
    /// The process-wide registry.
    static ZqRefCountManager& instance();

    /// Registers a new object with a count of 1.
    std::shared_ptr<ZqRefCount> registerObject(const void* p_pObject);  // count 1
    /// The object's count, or null when it is not registered.
    std::shared_ptr<ZqRefCount> find(const void* p_pObject);
    /// Forgets the object's count.
    void unregisterObject(const void* p_pObject);

  private:
    struct Impl;
    ZqRefCountManager();
    Impl* m_pImpl;
};

/// @brief Holds a heap object and deletes it when the last holder goes.
///
/// Misuse is reported on standard output ("SafePointer Report:" with the type and the reason)
/// and raised as ZqRuntimeError.
/// @tparam T the held type
template <typename T>
class SafePointer {
  public:
    /// An empty pointer.
    SafePointer() = default;

    /// Takes ownership of p_pObject (count 1); a null object raises ZqRuntimeError.
    explicit SafePointer(T* p_pObject) {
        if (!p_pObject) fail("Construct from NULL original pointer");
        m_pObject = p_pObject;
        m_pCount = ZqRefCountManager::instance().registerObject(p_pObject);
    }

    /// Another holder of p_other's object; an empty or destroyed one raises ZqRuntimeError.
    SafePointer(const SafePointer& p_other) { attach(p_other); }

    /// Holds p_other's object instead of its own (dropping its own reference).
    SafePointer& operator=(const SafePointer& p_other) {
        if (this != &p_other) {
            SafePointer copy(p_other);
            swap(copy);
        }
        return *this;
    }

    /// Drops this holder's reference; a failure is only reported (a destructor cannot raise).
    ~SafePointer() {
        try {
            reset();
        } catch (const ZqRuntimeError& e) {
            std::puts(e.what());  // a destructor cannot raise; the report is all that is left
        }
    }

    /// The object, or null.
    T* get() const { return m_pObject; }
    /// The object's members.
    T* operator->() const { return m_pObject; }
    /// The object.
    T& operator*() const { return *m_pObject; }
    /// Whether an object is held.
    explicit operator bool() const { return m_pObject != nullptr; }

    /// Drops this holder's reference; deletes the object when it was the last one.
    void reset() {
        if (!m_pObject) return;
        bool bLast = dec_reference();
        T* pObject = m_pObject;
        m_pObject = nullptr;
        m_pCount.reset();
        if (bLast) {
            ZqRefCountManager::instance().unregisterObject(pObject);
            delete pObject;
        }
    }

    /// Exchanges the objects of two holders.
    void swap(SafePointer& p_other) {
        std::swap(m_pObject, p_other.m_pObject);
        std::swap(m_pCount, p_other.m_pCount);
    }

  private:
    [[noreturn]] static void fail(const char* p_szReason) {
        std::string strText =
            std::string("SafePointer Report:") + typeid(T).name() + " " + p_szReason;
        std::puts(strText.c_str());
        throw ZqRuntimeError(strText);
    }

    void attach(const SafePointer& p_other) {
        if (!p_other.m_pObject) fail("Construct from NULL <T>pointer");
        std::shared_ptr<ZqRefCount> pCount = ZqRefCountManager::instance().find(p_other.m_pObject);
        if (!pCount) fail("Already destructed 1");
        std::lock_guard<std::mutex> lock(pCount->mutex);
        if (pCount->bClosed) fail("Already destructed 2");
        if (pCount->nCount <= 0) fail("Already destructed 3");
        inc_reference(*pCount, p_other.m_pObject);
        m_pObject = p_other.m_pObject;
        m_pCount = pCount;
    }

    static void inc_reference(ZqRefCount& p_count, const T* p_pObject) {
        if (p_count.pObject != p_pObject)
            throw ZqRuntimeError("not valid pointer in inc_reference ");
        ++p_count.nCount;
    }

    bool dec_reference() {
        std::lock_guard<std::mutex> lock(m_pCount->mutex);
        if (m_pCount->pObject != m_pObject) {
            m_pObject = nullptr;
            m_pCount.reset();
            throw ZqRuntimeError("not valid pointer in dec_reference");
        }
        if (--m_pCount->nCount > 0) return false;
        m_pCount->bClosed = true;
        return true;
    }

    T* m_pObject = nullptr;
    std::shared_ptr<ZqRefCount> m_pCount;
};

/// A callable object without arguments.
/// @tparam R the result type
template <typename R>
class ZqFuncObj0 {
  public:
    virtual ~ZqFuncObj0() = default;
    /// Calls it.
    virtual R operator()() = 0;
};

/// A callable object that calls a free function.
/// @tparam R the result type
template <typename R>
class ZqFreeFuncObj0 : public ZqFuncObj0<R> {
  public:
    /// Calls p_pfn.
    explicit ZqFreeFuncObj0(R (*p_pfn)()) : m_pfn(p_pfn) {}
    /// Calls the function.
    R operator()() override { return m_pfn(); }

  private:
    R (*m_pfn)();
};

/// A callable object that calls a member function on an object (not owned).
/// @tparam T the object's type
/// @tparam R the result type
template <typename T, typename R>
class ZqMemberFuncObj0 : public ZqFuncObj0<R> {
  public:
    /// Calls p_pfn on p_pObject.
    ZqMemberFuncObj0(T* p_pObject, R (T::*p_pfn)()) : m_pObject(p_pObject), m_pfn(p_pfn) {}
    /// Calls the member.
    R operator()() override { return (m_pObject->*m_pfn)(); }

  private:
    T* m_pObject;
    R (T::*m_pfn)();
};

/// The framework's reference-counted callable: copies share one callable object.
/// @tparam R the result type
template <typename R>
class function {
  public:
    /// An empty callable.
    function() = default;
    /// Owns p_pObject (a null object raises ZqRuntimeError).
    explicit function(ZqFuncObj0<R>* p_pObject) : m_pObject(p_pObject) {}
    /// Calls the free function p_pfn.
    function(R (*p_pfn)()) : m_pObject(new ZqFreeFuncObj0<R>(p_pfn)) {}  // NOLINT: implicit

    /// Calls it; it must not be empty.
    R operator()() const { return (*m_pObject)(); }
    /// Whether it holds a callable object.
    explicit operator bool() const { return static_cast<bool>(m_pObject); }

  private:
    SafePointer<ZqFuncObj0<R>> m_pObject;
};

/// A callable that calls the member p_pfn on p_pObject (which it does not own).
template <typename T, typename R>
function<R> bind_funcobj0(T* p_pObject, R (T::*p_pfn)()) {
    return function<R>(new ZqMemberFuncObj0<T, R>(p_pObject, p_pfn));
}
