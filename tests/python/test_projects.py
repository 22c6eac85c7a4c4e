"""Several projects at once, each independent; objects keep their project."""

import gc
import threading
import time

import kaqvattdata as kq
from conftest import EXAMPLE, SYSDATA, folder_xml, item_xml

Q1 = "墙\\混凝土墙\\Q-1"


def test_two_revisions_open_compare_and_save_one(example, tmp_path):
    old = kq.open(EXAMPLE, sysdata=SYSDATA)
    new = kq.open(example, sysdata=SYSDATA)
    new.set(Q1, "THICK", "300")
    new.delete("柱")
    assert old.item(Q1).value("THICK") == "250"
    assert new.item(Q1).value("THICK") == "300"
    assert any(f.path == "柱" for f in old.folders())
    changed = [
        (a.path, a.value("THICK"), b.value("THICK"))
        for a, b in zip(old.items("墙"), new.items("墙"))
        if a.value("THICK") != b.value("THICK")
    ]
    assert changed == [(Q1, "250", "300")]
    new.save()
    assert kq.open(example, sysdata=SYSDATA).item(Q1).value("THICK") == "300"
    assert kq.open(EXAMPLE, sysdata=SYSDATA).item(Q1).value("THICK") == "250"


def test_each_project_keeps_its_own_header(write_project, tmp_path):
    a = kq.open(write_project(folder_xml("F", ""), name="a.xml", area="上海"), sysdata=SYSDATA)
    b = kq.open(write_project(folder_xml("F", ""), name="b.xml", area="广州"), sysdata=SYSDATA)
    assert (a.header["area"], b.header["area"]) == ("上海", "广州")
    a.save(str(tmp_path / "a2.xml"))
    assert kq.open(str(tmp_path / "a2.xml"), sysdata=SYSDATA).header["area"] == "上海"
    assert b.header["area"] == "广州"


def test_items_keep_their_project_alive():
    item = kq.open(EXAMPLE, sysdata=SYSDATA).item(Q1)
    folders = kq.open(EXAMPLE, sysdata=SYSDATA).folders()
    gc.collect()
    assert item.value("THICK") == "250"
    assert item.project.item(Q1) == item
    assert folders[0].colour == 3


def test_nodes_of_two_projects_are_not_equal():
    a = kq.open(EXAMPLE, sysdata=SYSDATA)
    b = kq.open(EXAMPLE, sysdata=SYSDATA)
    assert a.item(Q1) == a.item(Q1) and a.item(Q1) != b.item(Q1)
    assert len({a.item(Q1), a.item(Q1), b.item(Q1)}) == 2


def test_threads_open_and_save_projects_at_once(tmp_path):
    # Large enough that a read takes a while; every thread's result stays its own.
    inner = folder_xml("F", "".join(item_xml("I%d" % i, [("0", "t", str(i), "K")], index=str(i + 1)) for i in range(3000)))
    path = tmp_path / "big.xml"
    from conftest import project_xml

    path.write_bytes(project_xml(inner))
    results = {}
    errors = []

    def work(n):
        try:
            with kq.open(str(path), sysdata=SYSDATA) as p:
                p.set("F\\I0", "K", "thread%d" % n)
                p.save(str(tmp_path / ("out%d.xml" % n)))
            with kq.open(str(tmp_path / ("out%d.xml" % n)), sysdata=SYSDATA) as q:
                results[n] = (q.item("F\\I0").value("K"), len(q.items()))
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=work, args=(n,)) for n in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    assert results == {n: ("thread%d" % n, 3000) for n in range(6)}


def test_the_gil_is_free_while_a_file_is_read(tmp_path):
    inner = folder_xml("F", "".join(item_xml("I%d" % i, [("0", "t", "v", "K")], index=str(i + 1)) for i in range(60000)))
    path = tmp_path / "big.xml"
    from conftest import project_xml

    path.write_bytes(project_xml(inner))

    def longest_gap():
        """The longest stretch of the read in which a counting thread did not run, and the read's time."""
        ticks = []
        done = threading.Event()

        def count():
            while not done.is_set():
                ticks.append(time.perf_counter())

        counter = threading.Thread(target=count)
        counter.start()
        try:
            time.sleep(0.02)
            start = time.perf_counter()
            kq.open(str(path), sysdata=SYSDATA)
            end = time.perf_counter()
        finally:
            done.set()
            counter.join()
        during = [t for t in ticks if start <= t <= end]
        return max(b - a for a, b in zip([start] + during, during + [end])), end - start

    # Held, the GIL would stop the counting thread for the whole read: one gap
    # as long as the read, every time. A loaded machine may starve the thread
    # once, so it has three tries.
    tries = []
    for _ in range(3):
        gap, read = longest_gap()
        assert read > 0.02, "the file reads too fast to tell"
        tries.append((gap, read))
        if gap < 0.8 * read:
            break
    assert any(gap < 0.8 * read for gap, read in tries), tries
