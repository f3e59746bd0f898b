-- Users of every access level, and a blocked one. Cheap hashes for speed.
INSERT INTO dbo.USERS (U_LOGIN, U_FAMALY, U_NAME, U_ACCESS_ID, U_KEY_ACTIVE, U_PSW_HASH) VALUES
    ('admin',   'Админов',  'Илья',  3, 1, public.crypt('admin-pw',   public.gen_salt('bf', 4))),
    ('oper',    'Операторова', 'Анна', 2, 1, public.crypt('oper-pw',  public.gen_salt('bf', 4))),
    ('guest',   'Гостев',   'Иван',  1, 1, public.crypt('guest-pw',   public.gen_salt('bf', 4))),
    ('chief',   'Главный',  'Пётр',  4, 1, public.crypt('chief-pw',   public.gen_salt('bf', 4))),
    ('nobody',  'Никтоев',  'Олег',  0, 1, public.crypt('nobody-pw',  public.gen_salt('bf', 4))),
    ('blocked', 'Блоков',   'Семён', 2, 0, public.crypt('blocked-pw', public.gen_salt('bf', 4)));
