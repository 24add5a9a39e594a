/*
 * Builds threads and events on pthreads. Both records start with the same Object part, so a handle
 * is checked by its kind and then cast to the full record. A new thread enters through Run, which
 * calls the routine and lets Finish store the exit code and wake the waiters; SetFlag changes an
 * event and wakes its waiters. WaitForSingleObject sleeps in WaitUntil on either kind and joins a
 * thread once it has ended. CloseHandle frees the record unless its thread is still running.
 */
#include "host/win32_thread.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>
#include <new>

namespace {

enum Kind { KIND_THREAD = 0x54485244, KIND_EVENT = 0x45564E54 };

// Handles travel as void pointers and AsObject casts them straight back to this type, so it must
// stay at the very start of Thread and Event. A virtual function in either could move it.
struct Object {
    Kind kind;
    pthread_mutex_t lock;
    pthread_cond_t changed;
};

struct Thread : Object {
    pthread_t id;
    LPTHREAD_START_ROUTINE routine;
    LPVOID arg;
    // finished and exitCode are written under the lock, as other threads read them while this one
    // runs.
    bool finished;
    bool joined;
    DWORD exitCode;
};

struct Event : Object {
    bool manual;
    bool set;
};

void InitObject(Object *o, Kind kind)
{
    o->kind = kind;
    pthread_mutex_init(&o->lock, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Deadline reads the monotonic clock, so the condition must measure by it too. The default is
    // the real-time clock, against which these deadlines would mean nothing.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&o->changed, &attr);
    pthread_condattr_destroy(&attr);
}

void FreeObject(Object *o)
{
    pthread_cond_destroy(&o->changed);
    pthread_mutex_destroy(&o->lock);
}

// The kind is read through the pointer, so a handle must be null or point to a record that still
// exists.
Object *AsObject(HANDLE h)
{
    auto *o = static_cast<Object *>(h);
    return o && (o->kind == KIND_THREAD || o->kind == KIND_EVENT) ? o : nullptr;
}

void Finish(Thread *t, DWORD code)
{
    pthread_mutex_lock(&t->lock);
    t->finished = true;
    t->exitCode = code;
    pthread_cond_broadcast(&t->changed);
    pthread_mutex_unlock(&t->lock);
}

// Runs when the thread is cancelled inside its routine. Without it finished would stay false and
// waiters without a time limit would never wake.
void CancelCleanup(void *arg)
{
    Finish(static_cast<Thread *>(arg), 1);
}

void *Run(void *arg)
{
    auto *t = static_cast<Thread *>(arg);
    DWORD code = 0;
    pthread_cleanup_push(CancelCleanup, t);
    code = t->routine(t->arg);
    // Removes the handler without running it, as the routine returned and Finish gets its real
    // code next.
    pthread_cleanup_pop(0);
    Finish(t, code);
    return nullptr;
}

timespec Deadline(DWORD ms)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // Carries full seconds over, since tv_nsec must stay below 1000000000. With 700000000 ns on
    // the clock, 1600 ms adds one second and gives 1300000000 ns, which becomes another second and
    // 300000000 ns.
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_nsec -= 1000000000L;
        ++ts.tv_sec;
    }
    return ts;
}

// Waits on o's condition until ready(o) under its lock; false on time-out.
template <class F>
bool WaitUntil(Object *o, DWORD ms, F ready)
{
    timespec deadline = Deadline(ms == INFINITE ? 0 : ms);
    bool ok = true;
    pthread_mutex_lock(&o->lock);
    // The test comes before the first sleep, so a state already reached is answered at once, even
    // with 0 milliseconds. It is repeated after a wake-up because condition variables can wake
    // without cause.
    while (!ready()) {
        int rc = ms == INFINITE ? pthread_cond_wait(&o->changed, &o->lock)
                                : pthread_cond_timedwait(&o->changed, &o->lock, &deadline);
        if (rc == ETIMEDOUT && !ready()) {
            ok = false;
            break;
        }
    }
    pthread_mutex_unlock(&o->lock);
    return ok;
}

// Joining the same pthread twice is undefined, so the flag lets a wait, a termination and a close
// follow one another.
void Join(Thread *t)
{
    if (!t->joined) {
        pthread_join(t->id, nullptr);
        t->joined = true;
    }
}

}  // namespace

HANDLE CreateThread(void *, SIZE_T, LPTHREAD_START_ROUTINE routine, LPVOID arg, DWORD flags,
                    DWORD *threadId)
{
    if (!routine || flags != 0)
        return nullptr;
    // The parentheses zero the record, so finished and joined start false.
    auto *t = new (std::nothrow) Thread();
    if (!t)
        return nullptr;
    InitObject(t, KIND_THREAD);
    t->routine = routine;
    t->arg = arg;
    // The routine and argument must be stored before this call, because Run may read them before
    // it returns.
    if (pthread_create(&t->id, nullptr, Run, t) != 0) {
        FreeObject(t);
        delete t;
        return nullptr;
    }
    // The reported id is a running number starting at 1, unrelated to the pthread id.
    static DWORD next = 1;
    if (threadId)
        *threadId = __atomic_fetch_add(&next, 1, __ATOMIC_RELAXED);
    return t;
}

BOOL SetThreadPriority(HANDLE thread, int)
{
    Object *o = AsObject(thread);
    return o && o->kind == KIND_THREAD;
}

BOOL TerminateThread(HANDLE thread, DWORD exitCode)
{
    Object *o = AsObject(thread);
    if (!o || o->kind != KIND_THREAD)
        return 0;
    auto *t = static_cast<Thread *>(o);
    if (!t->joined) {
        pthread_cancel(t->id);
        Join(t);
    }
    // The exit code is stored after the join, since the cancelled thread's own Finish would
    // otherwise overwrite it with 1.
    pthread_mutex_lock(&t->lock);
    t->finished = true;
    t->exitCode = exitCode;
    pthread_mutex_unlock(&t->lock);
    return 1;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode)
{
    Object *o = AsObject(thread);
    if (!o || o->kind != KIND_THREAD || !exitCode)
        return 0;
    auto *t = static_cast<Thread *>(o);
    pthread_mutex_lock(&t->lock);
    *exitCode = t->finished ? t->exitCode : 259;   // still active
    pthread_mutex_unlock(&t->lock);
    return 1;
}

HANDLE CreateEvent(void *, BOOL manualReset, BOOL initialState, const char *)
{
    auto *e = new (std::nothrow) Event();
    if (!e)
        return nullptr;
    InitObject(e, KIND_EVENT);
    e->manual = manualReset != 0;
    e->set = initialState != 0;
    return e;
}

static BOOL SetFlag(HANDLE event, bool value)
{
    Object *o = AsObject(event);
    if (!o || o->kind != KIND_EVENT)
        return 0;
    auto *e = static_cast<Event *>(o);
    pthread_mutex_lock(&e->lock);
    e->set = value;
    // A manual event must release all its waiters. Those that find the flag clear go back to
    // sleep.
    pthread_cond_broadcast(&e->changed);
    pthread_mutex_unlock(&e->lock);
    return 1;
}

BOOL SetEvent(HANDLE event)
{
    return SetFlag(event, true);
}

BOOL ResetEvent(HANDLE event)
{
    return SetFlag(event, false);
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    Object *o = AsObject(object);
    if (!o)
        return WAIT_FAILED;
    if (o->kind == KIND_THREAD) {
        auto *t = static_cast<Thread *>(o);
        if (!WaitUntil(t, milliseconds, [t] { return t->finished; }))
            return WAIT_TIMEOUT;
        Join(t);
        return WAIT_OBJECT_0;
    }
    auto *e = static_cast<Event *>(o);
    // This runs under the event's lock, so seeing and clearing an automatic event is one step and
    // one setting releases at most one waiter.
    bool ok = WaitUntil(e, milliseconds, [e] {
        if (!e->set)
            return false;
        if (!e->manual)
            e->set = false;
        return true;
    });
    return ok ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE object)
{
    Object *o = AsObject(object);
    if (!o)
        return 0;
    if (o->kind == KIND_THREAD) {
        auto *t = static_cast<Thread *>(o);
        // Read once under the lock, so the decisions below agree even if the thread ends in
        // between.
        pthread_mutex_lock(&t->lock);
        bool finished = t->finished;
        pthread_mutex_unlock(&t->lock);
        if (finished)
            Join(t);
        else if (!t->joined)
            pthread_detach(t->id);   // the running thread keeps its object: it is leaked on purpose
        if (!finished && !t->joined)
            return 1;
        // The thread has been joined by now, so it can no longer touch the lock being destroyed.
        FreeObject(t);
        o->kind = static_cast<Kind>(0);
        delete t;
        return 1;
    }
    FreeObject(o);
    o->kind = static_cast<Kind>(0);
    // Object has no virtual destructor, so the delete must name the real type.
    delete static_cast<Event *>(o);
    return 1;
}
