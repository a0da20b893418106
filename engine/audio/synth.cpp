// Sounds made from parsed recipes: oscillators, filters, envelopes, echo, loops; many recipes at once.
//
// Sections: a note (its source, its envelope, its rendering) · a recipe's clip and a book of recipes.
#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/audio/synth_local.h"
#include "engine/audio/synth_parts.h"

namespace engine {

double Clip::seconds() const {
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
}

namespace {

using nlohmann::json;
using namespace synth;

// The parts (sine table, band-limited steps, saturation, noise, filters, partials) are in synth_parts.h.

// ---------------------------------------------------------------------------------------------
// A note: its source, its envelope, its rendering

// The sound of one note before its envelope: noise, crackle, or the partials of a periodic wave
// with its slide and vibrato.
class NoteSource {
public:
    NoteSource(const Layer& L, const Note& n, std::uint64_t seed)
        : L_(L), n_(n), periodic_(L.wave != Wave::Noise && L.wave != Wave::Crackle),
          vib_(L.vibDepth > 0.0 && L.vibRate > 0.0), moving_(L.slide != 0.0 || vib_), inc0_(n.hz * kDt),
          np_(periodic_ ? L.partials.size() : 0), rng_(seed), hold_(rng_.bipolar()),
          crackleChance_(L.density / kRate), crackleFall_(std::exp(-1.0 / (0.004 * kRate))),
          vibSin_(std::sin(2.0 * kPi * L.vibRate * kDt)), vibCos_(std::cos(2.0 * kPi * L.vibRate * kDt)) {
        for (std::size_t k = 0; k < np_; ++k) {
            partials_[k].ratio = L.partials[k].first;
            partials_[k].gain = L.partials[k].second;
            if (L.wave == Wave::Sine && !moving_) partials_[k].startSteadySine(inc0_);
        }
    }

    // Samples i0 .. i0 + m of the note into s[0 .. m).
    void run(double* s, std::size_t i0, std::size_t m) {
        if (L_.wave == Wave::Noise)
            noise(s, i0, m);
        else if (L_.wave == Wave::Crackle)
            crackle(s, m);
        else
            periodic(s, i0, m);
    }

private:
    static constexpr double kDt = 1.0 / kRate;

    void noise(double* s, std::size_t i0, std::size_t m) {
        Rng rng = rng_;
        if (n_.hz <= 0.0) {
            for (std::size_t i = 0; i < m; ++i) s[i] = rng.bipolar();
            rng_ = rng;
            return;
        }
        double hold = hold_, holdPhase = holdPhase_;
        for (std::size_t i = 0; i < m; ++i) {
            holdPhase += std::clamp(n_.hz + L_.slide * (toReal(i0 + i) * kDt), 1.0, static_cast<double>(kRate)) * kDt;
            if (holdPhase >= 1.0) {
                holdPhase -= std::floor(holdPhase);
                hold = rng.bipolar();
            }
            s[i] = hold;
        }
        hold_ = hold;
        holdPhase_ = holdPhase;
        rng_ = rng;
    }

    void crackle(double* s, std::size_t m) {
        // The state in locals: s may alias the members as far as the compiler knows.
        double amp = crackleAmp_;
        const double chance = crackleChance_, fall = crackleFall_;
        Rng rng = rng_;
        for (std::size_t i = 0; i < m; ++i) {
            if (rng.uniform() < chance) amp = 0.35 + 0.65 * rng.uniform();
            s[i] = amp * rng.bipolar();
            amp *= fall;
        }
        crackleAmp_ = amp;
        rng_ = rng;
    }

    void periodic(double* s, std::size_t i0, std::size_t m) {
        std::fill(s, s + m, 0.0);
        if (moving_) {
            double vibS = vibS_, vibC = vibC_;
            const double vibCos = vibCos_, vibSin = vibSin_;
            double* inc = inc_;
            for (std::size_t i = 0; i < m; ++i) {
                const double t = toReal(i0 + i) * kDt;
                double f = n_.hz + L_.slide * t;
                if (vib_ && t >= L_.vibDelay) {
                    // vibrato as a rotating unit vector: two multiplies a sample
                    f += L_.vibDepth * std::min(1.0, (t - L_.vibDelay) * 5.0) * vibS;
                    const double c = vibC * vibCos - vibS * vibSin;
                    vibS = vibS * vibCos + vibC * vibSin;
                    vibC = c;
                }
                inc[i] = std::clamp(f, 0.0, kMaxHz) * kDt;
            }
            vibS_ = vibS;
            vibC_ = vibC;
        }
        const double* incs = moving_ ? inc_ : nullptr;
        const SineTable& table = sineTable();
        for (std::size_t k = 0; k < np_; ++k) {
            Partial& P = partials_[k];
            switch (L_.wave) {
                case Wave::Sine:
                    if (moving_) P.run<Wave::Sine>(s, m, incs, inc0_, L_.duty, table);
                    else P.steadySine(s, m);
                    break;
                case Wave::Triangle: P.run<Wave::Triangle>(s, m, incs, inc0_, L_.duty, table); break;
                case Wave::Saw: P.run<Wave::Saw>(s, m, incs, inc0_, L_.duty, table); break;
                default: P.run<Wave::Square>(s, m, incs, inc0_, L_.duty, table); break;
            }
        }
    }

    const Layer& L_;
    const Note& n_;
    const bool periodic_, vib_, moving_;
    const double inc0_;
    const std::size_t np_;
    Partial partials_[kMaxPartials];
    Rng rng_;
    double hold_, holdPhase_ = 0.0;
    const double crackleChance_, crackleFall_;
    double crackleAmp_ = 0.0;
    double vibS_ = 0.0, vibC_ = 1.0;
    const double vibSin_, vibCos_;
    double inc_[kBlock];
};

// A note's level over time: attack, decay towards the sustain level, sustain, then the release
// after the note's end; the layer's drive after it.
class NoteEnvelope {
public:
    NoteEnvelope(const Layer& L, const Note& n, std::size_t count)
        : e_(L.env), level_(n.gain * L.gain), gate_(std::min(count, static_cast<std::size_t>(std::llround(n.dur * kRate)))),
          attack_(static_cast<std::size_t>(std::llround(e_.a * kRate))), top_(e_.d > 0 ? 1.0 : e_.s),
          decayStep_(e_.d > 0 ? std::exp(-4.6 / (e_.d * kRate)) : 0.0), release_(e_.r * kRate),
          end_(std::min(count, gate_ + (release_ > 0 ? static_cast<std::size_t>(release_) : std::size_t{0}))),
          drive_(L.drive), driveNorm_(L.drive > 0 ? 1.0 / softClip(L.drive) : 0.0), last_(top_) {}

    // Where the note has faded out (or its span ends).
    std::size_t end() const { return end_; }

    // Shapes samples i0 .. i0 + m, held in s[0 .. m).
    void apply(double* s, std::size_t i0, std::size_t m) {
        // The state in locals: s may alias the members as far as the compiler knows.
        double last = last_, decay = decay_;
        const double level = level_, sustain = e_.s, decayStep = decayStep_, top = top_, release = release_;
        const std::size_t gate = gate_, attack = attack_;
        const bool decays = e_.d > 0;
        for (std::size_t i = 0; i < m;) {
            const std::size_t j = i0 + i;
            if (j < gate && j < attack) {
                const std::size_t stop = std::min(m, std::min(gate, attack) - i0);
                const double per = top / toReal(attack);
                for (; i < stop; ++i) {
                    last = per * toReal(i0 + i + 1);
                    s[i] *= last * level;
                }
            } else if (j < gate) {
                const std::size_t stop = std::min(m, gate - i0);
                if (decays) {
                    for (; i < stop; ++i) {
                        last = sustain + (1.0 - sustain) * decay;
                        decay *= decayStep;
                        s[i] *= last * level;
                    }
                } else {
                    last = sustain;
                    for (; i < stop; ++i) s[i] *= last * level;
                }
            } else {
                const double per = 1.0 / release;
                for (; i < m; ++i) {
                    const double x = 1.0 - toReal(i0 + i - gate) * per;
                    s[i] *= last * x * x * level;
                }
            }
        }
        last_ = last;
        decay_ = decay;
        if (drive_ > 0) {
            const double drive = drive_, norm = driveNorm_;
            for (std::size_t i = 0; i < m; ++i) s[i] = softClip(drive * s[i]) * norm;
        }
    }

private:
    const Env& e_;
    const double level_;
    const std::size_t gate_, attack_;
    const double top_, decayStep_, release_;
    const std::size_t end_;
    const double drive_, driveNorm_;
    double last_, decay_ = 1.0;
};

// Renders one note into out[0 .. count), adding: block by block through the source, the filters
// and the envelope.
void renderNote(const Layer& L, const Note& n, std::uint64_t seed, float* out, std::size_t count) {
    static_assert(kBlock % kFilterStride == 0 && kBlock % 4 == 0);
    NoteSource source(L, n, seed);
    Filter filters[3];
    int nf = 0;
    static constexpr Mode kModes[3] = {Mode::Low, Mode::High, Mode::Band};
    for (int f = 0; f < 3; ++f)
        if (L.filters[f].on) filters[nf++].start(L.filters[f], kModes[f], n.dur);
    NoteEnvelope envelope(L, n, count);

    double s[kBlock];
    for (std::size_t i0 = 0; i0 < envelope.end(); i0 += kBlock) {
        const std::size_t m = std::min(kBlock, envelope.end() - i0);
        source.run(s, i0, m);
        for (int f = 0; f < nf; ++f) filters[f].run(s, i0, m);
        envelope.apply(s, i0, m);
        float* o = out + i0;
        for (std::size_t i = 0; i < m; ++i) o[i] += static_cast<float>(s[i]);
    }
}

}  // namespace

namespace {
std::size_t sampleCount(const Recipe& r) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(r.seconds * kRate)));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// A recipe's clip (layers, notes played again, echo, loop, level) and a book of recipes

double recipeSeconds(const nlohmann::json& recipe, const std::string& name) {
    const Ctx c{name};
    if (!recipe.is_object()) fail(c, "", "must be an object");
    return static_cast<double>(sampleCount(parse(c, recipe))) / kRate;
}

ClipLayout recipeLayout(const nlohmann::json& recipe, const std::string& name) {
    const Ctx c{name};
    if (!recipe.is_object()) fail(c, "", "must be an object");
    return {kRate, sampleCount(parse(c, recipe))};
}

// The clip in steps: the notes of each layer in turn (a note played again with the same pitch,
// length and level sounds the same, noise included, like a drum machine's sample, so it is
// rendered once and copied after), then the echo, the loop's fold and the level. The steps only
// cut the same work into pieces: the clip is the same however it is cut.
struct ClipSynthesis::State {
    std::string name;
    Recipe r;
    std::size_t n = 0, total = 0;
    std::vector<float> mix;
    struct Rendered {
        const Note* note;
        std::size_t count;
        std::vector<float> samples;
    };
    std::vector<Rendered> rendered;  // of the layer at hand
    std::size_t layer = 0, note = 0;
    bool mixed = false, finished = false;
    Clip clip;

    std::size_t spanOf(const Layer& L, const Note& note) const {
        const std::size_t start = static_cast<std::size_t>(std::llround(note.start * kRate));
        const std::size_t span = static_cast<std::size_t>(std::ceil((note.dur + L.env.r) * kRate)) + 1;
        return start >= total ? std::size_t{0} : std::min(span, total - start);
    }
    bool playedAgain(const Layer& L, std::size_t i, std::size_t count) const {
        const Note& note = L.notes[i];
        for (std::size_t k = i + 1; k < L.notes.size(); ++k) {
            const Note& later = L.notes[k];
            if (later.hz == note.hz && later.dur == note.dur && later.gain == note.gain && spanOf(L, later) == count)
                return true;
        }
        return false;
    }
    // One note into the mix; the samples it cost.
    std::size_t mixNote(const Layer& L, std::size_t i) {
        const Note& note = L.notes[i];
        const std::size_t start = static_cast<std::size_t>(std::llround(note.start * kRate));
        const std::size_t count = spanOf(L, note);
        if (count == 0) return 0;
        const Rendered* same = nullptr;
        for (const Rendered& done : rendered)
            if (done.count == count && done.note->hz == note.hz && done.note->dur == note.dur && done.note->gain == note.gain)
                same = &done;
        if (!same && !playedAgain(L, i, count)) {
            renderNote(L, note, L.seed * 1000003u + i, mix.data() + start, count);
            return count;
        }
        std::size_t cost = count / 8;  // a copy
        if (!same) {
            rendered.push_back({&note, count, std::vector<float>(count, 0.0f)});
            renderNote(L, note, L.seed * 1000003u + i, rendered.back().samples.data(), count);
            same = &rendered.back();
            cost += count;
        }
        float* out = mix.data() + start;
        const float* in = same->samples.data();
        for (std::size_t k = 0; k < count; ++k) out[k] += in[k];
        return cost;
    }
    void finish() {
        if (r.echo) {
            const std::size_t d = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(r.echoDelay * kRate)));
            std::vector<float> echoes(total, 0.0f);
            const float fb = static_cast<float>(r.echoFeedback);
            for (std::size_t i = d; i < total; ++i) echoes[i] = mix[i - d] + fb * echoes[i - d];
            const float m = static_cast<float>(r.echoMix);
            for (std::size_t i = 0; i < total; ++i) mix[i] += m * echoes[i];
        }
        if (r.loop) {
            for (std::size_t i = n; i < total; ++i) mix[i % n] += mix[i];
        }
        mix.resize(n);

        float gain = static_cast<float>(r.gain);
        if (r.hasPeak) {
            float top = 0.0f;
            for (float x : mix) top = std::max(top, std::fabs(x));
            gain = top > 0.0f ? static_cast<float>(r.peak) / top : 1.0f;
        }
        clip.name = name;
        clip.sampleRate = kRate;
        clip.samples.resize(n);
        // A one-shot that is cut off by its length ends with a short fade instead of a click.
        const std::size_t fade = r.loop ? 0 : std::min<std::size_t>(n, kRate / 200);
        for (std::size_t i = 0; i < n; ++i) {
            float x = mix[i] * gain;
            if (i + fade >= n && fade > 0) x *= static_cast<float>(n - i) / static_cast<float>(fade + 1);
            x = std::clamp(x, -1.0f, 1.0f);
            clip.samples[i] = static_cast<int16_t>(x * 32767.0f + (x >= 0.0f ? 0.5f : -0.5f));
        }
        std::vector<float>().swap(mix);
        rendered.clear();
        finished = true;
    }
};

ClipSynthesis::ClipSynthesis(const nlohmann::json& recipe, const std::string& name) : s_(std::make_unique<State>()) {
    const Ctx c{name};
    if (!recipe.is_object()) fail(c, "", "must be an object");
    s_->name = name;
    s_->r = parse(c, recipe);
    const Recipe& r = s_->r;
    s_->n = sampleCount(r);
    // A loop renders what rings past its end too, then folds it onto the start.
    s_->total = s_->n;
    if (r.loop) {
        double end = r.seconds;
        for (const Layer& L : r.layers)
            for (const Note& note : L.notes) end = std::max(end, note.start + note.dur + L.env.r);
        if (r.echo) {
            const double repeats = r.echoFeedback > 0 ? std::ceil(std::log(1e-3) / std::log(r.echoFeedback)) : 1.0;
            end += r.echoDelay * repeats;
        }
        s_->total = static_cast<std::size_t>(std::ceil(end * kRate)) + 1;
    }
}

ClipSynthesis::~ClipSynthesis() = default;
ClipSynthesis::ClipSynthesis(ClipSynthesis&&) noexcept = default;
ClipSynthesis& ClipSynthesis::operator=(ClipSynthesis&&) noexcept = default;

bool ClipSynthesis::step(std::size_t samples) {
    State& st = *s_;
    if (st.finished) return false;
    if (st.mix.empty() && !st.mixed) st.mix.assign(st.total, 0.0f);
    std::size_t spent = 0;
    while (!st.mixed) {
        if (st.layer >= st.r.layers.size()) {
            st.mixed = true;
            break;
        }
        const Layer& L = st.r.layers[st.layer];
        if (st.note >= L.notes.size()) {
            ++st.layer;
            st.note = 0;
            st.rendered.clear();
            continue;
        }
        if (spent >= samples) return true;
        spent += st.mixNote(L, st.note++);
    }
    if (spent >= samples) return true;  // the last pass over the whole clip in a step of its own
    st.finish();
    return false;
}

Clip ClipSynthesis::take() {
    while (step(SIZE_MAX)) {
    }
    return std::move(s_->clip);
}

Clip synthesize(const nlohmann::json& recipe, const std::string& name) { return ClipSynthesis(recipe, name).take(); }

std::vector<Clip> synthesizeAll(const nlohmann::json& book) {
    if (!book.is_object()) throw std::runtime_error("sound recipes: the book must be an object of name: recipe");
    struct Job {
        std::string name;
        const json* recipe;
        std::size_t index;
    };
    std::vector<Job> jobs;
    for (auto it = book.begin(); it != book.end(); ++it) jobs.push_back({it.key(), &it.value(), jobs.size()});
    // The long loops first, so that the short effects fill the other threads meanwhile.
    std::stable_partition(jobs.begin(), jobs.end(), [](const Job& job) {
        if (!job.recipe->is_object()) return false;
        auto loop = job.recipe->find("loop");
        return loop != job.recipe->end() && loop->is_boolean() && loop->get<bool>();
    });

    // Recipes are independent: spread them over a few threads (the music loops dominate).
    std::vector<Clip> clips(jobs.size());
    std::vector<std::exception_ptr> errors(jobs.size());
    std::atomic<std::size_t> nextJob{0};
    auto work = [&] {
        for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            try {
                clips[jobs[i].index] = synthesize(*jobs[i].recipe, jobs[i].name);
            } catch (...) {
                errors[jobs[i].index] = std::current_exception();
            }
        }
    };
    const std::size_t threads =
        std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return clips;
}

}  // namespace engine
