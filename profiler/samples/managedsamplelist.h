#pragma once

#include <QList>
#include <QListIterator>

class Sample;

// The samples a profiling session gathers block by block. The list owns every
// sample in it until it hands them all over with releaseAll; clearing or
// destroying it deletes those it still holds. Never copied.
class ManagedSampleList
{
public:
    ManagedSampleList() = default;
    explicit ManagedSampleList(const QList<Sample *> &samples);
    // The samples the iterator has not passed yet.
    explicit ManagedSampleList(QListIterator<Sample *> samples);
    ManagedSampleList(const ManagedSampleList &) = delete;
    ManagedSampleList &operator=(const ManagedSampleList &) = delete;
    ~ManagedSampleList();

    void append(Sample *sample) { m_samples.append(sample); }
    void push_back(Sample *sample) { m_samples.append(sample); }
    void append(const QList<Sample *> &samples) { m_samples.append(samples); }
    void reserve(int n) { m_samples.reserve(n); }
    int size() const { return m_samples.size(); }
    bool empty() const { return m_samples.isEmpty(); }

    // The list must not be empty and the index must be valid.
    Sample *front() const { return m_samples.front(); }
    Sample *&front() { return m_samples.front(); }
    Sample *back() const { return m_samples.back(); }
    Sample *&back() { return m_samples.back(); }
    Sample *at(int index) const { return m_samples.at(index); }
    Sample *operator[](int index) const { return m_samples.at(index); }
    Sample *&operator[](int index) { return m_samples[index]; }

    QList<Sample *>::iterator begin() { return m_samples.begin(); }
    QList<Sample *>::iterator end() { return m_samples.end(); }
    QList<Sample *>::const_iterator begin() const { return m_samples.begin(); }
    QList<Sample *>::const_iterator end() const { return m_samples.end(); }
    QList<Sample *>::const_iterator constBegin() const { return m_samples.constBegin(); }
    QList<Sample *>::const_iterator constEnd() const { return m_samples.constEnd(); }
    QListIterator<Sample *> listIterator() const { return QListIterator<Sample *>(m_samples); }

    // Deletes every sample; the list is already empty while they go.
    void clear();
    // Hands every sample to the caller and leaves the list empty.
    QList<Sample *> releaseAll();

private:
    QList<Sample *> m_samples;
};
