#pragma once

#include <memory>

namespace toolkit {

// The life of an object as the jobs and callbacks it leaves behind see it: a posted job or a
// future's callback may run after its object is disposed of or gone. The object holds a Lifeline
// to itself and gives each job a Watch; the job asks the watch for the object and does nothing
// when it answers null, which it does once the object ended the line or was destroyed. For
// objects that are not QObjects (those use QPointer); one thread, the one that runs the jobs.
template <typename T>
class Lifeline {
  public:
    class Watch {
      public:
        // The object while its line lasts, else null.
        T* get() const {
            const std::shared_ptr<T*> held = token_.lock();
            return held ? *held : nullptr;
        }

      private:
        friend class Lifeline;
        explicit Watch(const std::shared_ptr<T*>& token) : token_(token) {}

        std::weak_ptr<T*> token_;
    };

    explicit Lifeline(T* owner) : token_(std::make_shared<T*>(owner)) {}
    Lifeline(const Lifeline&) = delete;
    Lifeline& operator=(const Lifeline&) = delete;

    Watch watch() const { return Watch(token_); }
    bool alive() const { return token_ != nullptr; }
    // Every watch answers null from now on; for an object disposed of before it is destroyed.
    void end() { token_.reset(); }

  private:
    std::shared_ptr<T*> token_;
};

}  // namespace toolkit
