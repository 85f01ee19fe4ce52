#include "Package.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <zip.h>

namespace telvar::xl::detail {

namespace {
// Fast deflate: parts are written anew on every save, and a large sheet compresses several
// times faster at this level for a file about a fifth larger.
constexpr zip_uint32_t kLevel = 1;

// A part is unpacked whole into memory. Sheets of real books shrink some 5 to 30 times in the
// file; a part that unpacks past this size at more than kMaxRatio times what it takes in the
// file holds next to nothing but filler (a zip bomb), and is refused before it is unpacked.
constexpr zip_uint64_t kUnboundedBelow = zip_uint64_t(16) << 20;
constexpr zip_uint64_t kMaxRatio = 100;
}

Package::Package() = default;

Package::~Package()
{
    if (zip_)
        zip_discard(zip_);
}

void Package::reset()
{
    if (zip_)
        zip_discard(zip_);
    zip_ = nullptr;
    original_.clear();
    unpacked_ = 0;
    index_.clear();
    names_.clear();
    replaced_.clear();
    removed_.clear();
}

bool Package::open(QByteArray bytes, QString& error)
{
    original_ = std::move(bytes);
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* src = zip_source_buffer_create(original_.constData(), zip_uint64_t(original_.size()), 0, &zerr);
    if (!src) {
        error = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        return false;
    }
    zip_ = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!zip_) {
        error = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_source_free(src);
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(zip_, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        const QString s = QString::fromUtf8(name);
        index_.insert(key(s), i);
        names_.insert(key(s), s);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            unpacked_ += std::min<zip_uint64_t>(st.size, zip_uint64_t(1) << 40);
    }
    return true;
}

bool Package::has(const QString& part) const
{
    const QString k = key(part);
    if (removed_.count(k))
        return false;
    return replaced_.count(k) || index_.contains(k);
}

bool Package::read(const QString& part, QByteArray& out, QString& error) const
{
    const QString k = key(part);
    if (removed_.count(k)) {
        error = QStringLiteral("falta la parte %1").arg(part);
        return false;
    }
    if (auto it = replaced_.find(k); it != replaced_.end()) {
        out = it->second;
        return true;
    }
    const auto idx = index_.constFind(k);
    if (idx == index_.constEnd() || !zip_) {
        error = QStringLiteral("falta la parte %1").arg(part);
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, zip_uint64_t(*idx), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = QStringLiteral("no se puede leer la parte %1").arg(part);
        return false;
    }
    // A damaged or hostile archive may claim anything: refuse absurd sizes. The read below
    // never goes past the size the archive gives, so this bounds the memory.
    if (st.size > zip_uint64_t(1) << 31) {
        error = QStringLiteral("la parte %1 es demasiado grande").arg(part);
        return false;
    }
    if (st.size > kUnboundedBelow && (!(st.valid & ZIP_STAT_COMP_SIZE) || st.size / kMaxRatio > st.comp_size)) {
        error = QStringLiteral("la parte %1 ocupa %2 MB al descomprimirla, más de %3 veces lo que ocupa en el archivo; "
                               "un libro así no se abre: guárdelo de nuevo desde su programa o pida el archivo original")
                    .arg(part, QString::number(st.size >> 20), QString::number(kMaxRatio));
        return false;
    }
    zip_file_t* f = zip_fopen_index(zip_, zip_uint64_t(*idx), 0);
    if (!f) {
        error = QStringLiteral("no se puede leer la parte %1: %2").arg(part, QString::fromUtf8(zip_strerror(zip_)));
        return false;
    }
    out.resize(qsizetype(st.size));
    zip_int64_t got = 0;
    while (got < zip_int64_t(st.size)) {
        const zip_int64_t r = zip_fread(f, out.data() + got, st.size - zip_uint64_t(got));
        if (r <= 0)
            break;
        got += r;
    }
    const bool ok = got == zip_int64_t(st.size);
    if (!ok)
        error = QStringLiteral("la parte %1 está dañada: %2").arg(part, QString::fromUtf8(zip_file_strerror(f)));
    zip_fclose(f);
    return ok;
}

QStringList Package::parts() const
{
    QStringList out;
    for (auto it = names_.constBegin(); it != names_.constEnd(); ++it)
        if (!removed_.count(it.key()))
            out << it.value();
    return out;
}

void Package::put(const QString& part, QByteArray data)
{
    const QString k = key(part);
    removed_.erase(k);
    if (!names_.contains(k))
        names_.insert(k, part);
    replaced_[k] = std::move(data);
}

void Package::remove(const QString& part)
{
    const QString k = key(part);
    replaced_.erase(k);
    if (names_.contains(k))
        removed_.insert(k);
}

bool Package::write(QByteArray& out, QString& error) const
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The writer works on a source of its own over a copy of the original bytes: untouched
    // entries are copied from there without being decompressed. The source owns the copy: when
    // it writes over a buffer it did not allocate, libzip may free that buffer on closing.
    void* copia = nullptr;
    if (!original_.isEmpty()) {
        copia = std::malloc(size_t(original_.size()));
        if (!copia) {
            error = QStringLiteral("no hay memoria para escribir el libro");
            return false;
        }
        std::memcpy(copia, original_.constData(), size_t(original_.size()));
    }
    zip_source_t* src = zip_source_buffer_create(copia, zip_uint64_t(original_.size()), copia ? 1 : 0, &zerr);
    if (!src) {
        std::free(copia);
        error = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        return false;
    }
    zip_source_keep(src);
    zip_t* za = zip_open_from_source(src, original_.isEmpty() ? ZIP_CREATE | ZIP_TRUNCATE : 0, &zerr);
    auto fail = [&](const QString& why) {
        error = why;
        if (za)
            zip_discard(za);
        zip_source_free(src);
        zip_error_fini(&zerr);
        return false;
    };
    if (!za)
        return fail(QString::fromUtf8(zip_error_strerror(&zerr)));

    for (const QString& k : removed_) {
        const zip_int64_t i = zip_name_locate(za, names_.value(k).toUtf8().constData(), ZIP_FL_NOCASE);
        if (i >= 0 && zip_delete(za, zip_uint64_t(i)) != 0)
            return fail(QString::fromUtf8(zip_strerror(za)));
    }
    // [Content_Types].xml goes first, as readers expect it there.
    std::vector<const std::pair<const QString, QByteArray>*> order;
    for (const auto& e : replaced_)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        return (a->first == u"[content_types].xml") > (b->first == u"[content_types].xml");
    });
    for (const auto* e : order) {
        const QByteArray name = names_.value(e->first).toUtf8();
        zip_source_t* data = zip_source_buffer(za, e->second.constData(), zip_uint64_t(e->second.size()), 0);
        if (!data)
            return fail(QString::fromUtf8(zip_strerror(za)));
        const zip_int64_t i = zip_name_locate(za, name.constData(), ZIP_FL_NOCASE);
        if (i >= 0) {
            if (zip_file_replace(za, zip_uint64_t(i), data, 0) != 0) {
                zip_source_free(data);
                return fail(QString::fromUtf8(zip_strerror(za)));
            }
            // Asked for the method the entry already has, libzip drops the level and deflates
            // at its maximum (several times slower); "default" is deflate at the level given.
            zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFAULT, kLevel);
        } else {
            const zip_int64_t added = zip_file_add(za, name.constData(), data, ZIP_FL_ENC_UTF_8);
            if (added < 0) {
                zip_source_free(data);
                return fail(QString::fromUtf8(zip_strerror(za)));
            }
            zip_set_file_compression(za, zip_uint64_t(added), ZIP_CM_DEFLATE, kLevel);
        }
    }
    if (zip_close(za) != 0)
        return fail(QString::fromUtf8(zip_strerror(za)));
    za = nullptr;

    if (zip_source_open(src) != 0)
        return fail(QStringLiteral("no se puede leer el archivo generado"));
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    out.resize(qsizetype(size));
    zip_int64_t got = 0;
    while (got < size) {
        const zip_int64_t r = zip_source_read(src, out.data() + got, zip_uint64_t(size - got));
        if (r <= 0)
            break;
        got += r;
    }
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&zerr);
    if (got != size) {
        error = QStringLiteral("no se puede leer el archivo generado");
        return false;
    }
    return true;
}

} // namespace telvar::xl::detail
