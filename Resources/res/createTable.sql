create table if not exists user_table(id integer primary key, no integer, visit_cnt integer);
